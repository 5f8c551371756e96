#include "PcapReader.h"

#include <QFile>
#include <QStringList>

namespace {

constexpr uint32_t kMagicMicro = 0xa1b2c3d4;
constexpr uint32_t kMagicNano = 0xa1b23c4d;
constexpr qsizetype kGlobalHeader = 24;
constexpr qsizetype kRecordHeader = 16;
// Larger records are not frames of a signalling link.
constexpr uint32_t kMaxRecord = 262144;

uint32_t readU32(const QByteArray& data, qsizetype at, bool swapped)
{
    const auto b = [&](qsizetype i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(data[at + i]));
    };
    return swapped ? (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3)
                   : b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

} // namespace

bool parsePcap(const QByteArray& data, PcapFrames* out, QString* error)
{
    if (data.size() < kGlobalHeader) {
        *error = QStringLiteral("not a pcap file: too short");
        return false;
    }
    const uint32_t magic = readU32(data, 0, false);
    const uint32_t magicSwapped = readU32(data, 0, true);
    bool swapped = false;
    if (magic == kMagicMicro || magic == kMagicNano) {
        swapped = false;
    } else if (magicSwapped == kMagicMicro || magicSwapped == kMagicNano) {
        swapped = true;
    } else {
        *error = QStringLiteral("not a pcap file: bad magic number");
        return false;
    }
    out->linkType = readU32(data, 20, swapped);
    out->frames.clear();
    qsizetype at = kGlobalHeader;
    while (data.size() - at >= kRecordHeader) {
        const uint32_t captured = readU32(data, at + 8, swapped);
        at += kRecordHeader;
        if (captured > kMaxRecord || captured > static_cast<uint64_t>(data.size() - at))
            break;
        out->frames.append(data.mid(at, static_cast<qsizetype>(captured)));
        at += static_cast<qsizetype>(captured);
    }
    return true;
}

bool readPcap(const QString& path, PcapFrames* out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    if (!parsePcap(data, out, error)) {
        *error = QStringLiteral("\"%1\": %2").arg(path, *error);
        return false;
    }
    return true;
}

long listingNumber(const QString& listing, const QString& label)
{
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        // "<offset> <bits> <label>....... <value>": the label follows a blank.
        const QString& text = line;
        const qsizetype at = text.indexOf(label);
        if (at <= 0 || text[at - 1] != QLatin1Char(' ') || at + label.size() >= text.size())
            continue;
        qsizetype i = at + label.size();
        if (text[i] != QLatin1Char('.') && text[i] != QLatin1Char(' '))
            continue;
        while (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(' ')))
            ++i;
        long value = 0;
        qsizetype digits = 0;
        while (i < text.size() && text[i].isDigit() && digits < 9) {
            value = value * 10 + text[i].digitValue();
            ++i;
            ++digits;
        }
        if (digits > 0)
            return value;
    }
    return -1;
}
