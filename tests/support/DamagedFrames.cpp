/*
 * Makes damaged copies of a frame and holds a decoder to a reference on each. damagedCopies builds
 * the copies, brokenAgainst runs hostCalls on one and turns the outcome into a reason, and
 * logBroken prints that reason with the octets. Each flip draws from the caller's generator, so a
 * seed repeats a run only while the order of draws stays the same.
 */
#include "DamagedFrames.h"

#include <QByteArray>

namespace zrtest {

unsigned oneToFourFlips(int, std::mt19937& rng)
{
    return 1 + rng() % 4;
}

std::vector<Octets> damagedCopies(const Octets& frame, const Damage& damage, std::mt19937& rng)
{
    std::vector<Octets> copies;
    if (damage.prefixes) {
        // The bound is inclusive: a frame of 3 octets gives 4 copies, of 0, 1, 2 and 3 octets.
        for (size_t n = 0; n <= frame.size(); ++n)
            copies.emplace_back(frame.begin(), frame.begin() + std::ptrdiff_t(n));
        return copies;
    }
    for (int k = 0; k < damage.flipCopies && !frame.empty(); ++k) {
        Octets copy = frame;
        const unsigned flips = damage.flips(k, rng);
        for (unsigned b = 0; b < flips; ++b) {
            // Bit 13 is mask 0x20 of octet 1. A bit drawn twice is flipped back, so a copy can
            // equal the frame.
            const size_t bit = rng() % (copy.size() * 8);
            copy[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

HostView hostCalls(Codec::Decoder& decoder, const Octets& frame, long fields, const QString& subsystem)
{
    static const uint8_t kEmpty = 0;
    // data() of an empty vector may be null, so a static octet is passed with length 0.
    const void* data = frame.empty() ? &kEmpty : frame.data();
    HostView view;
    view.decoded = decoder.decode(data, unsigned(frame.size()));
    for (long key = 0; key < fields; ++key)
        (void)decoder.getField(key);
    view.listing = decoder.getAllAsText();
    (void)decoder.getTextBySubsystem(subsystem);
    (void)decoder.filterPassed();
    return view;
}

QString brokenAgainst(Codec::Decoder& decoder, const Octets& frame, long fields, const QString& subsystem,
                      const Reference& reference)
{
    try {
        const HostView seen = hostCalls(decoder, frame, fields, subsystem);
        if (reference.listing && seen.listing != *reference.listing)
            return QStringLiteral("the listing differs from the root's");
        // One direction only: decode() false for a clean frame is not reported.
        if (seen.decoded && !reference.clean)
            return QStringLiteral("decode() true for a frame the root marks");
    } catch (...) {
        return QStringLiteral("an exception left the decoder");
    }
    return QString();
}

void logBroken(const std::string& name, const Octets& frame, const QString& why, int failures)
{
    if (failures > 20)
        return;
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size())).toHex(' ');
    qWarning("%s (%s): %s", name.c_str(), hex.constData(), qPrintable(why));
}

} // namespace zrtest
