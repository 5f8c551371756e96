#pragma once
// Damaged copies of good frames for the codecs' robustness tests (every prefix, or
// copies with bits flipped), run through a check that says what rule a copy broke, and
// the calls a host makes on a decoder after each frame.

#include "Decoder.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zrtest {

using Octets = std::vector<uint8_t>;

// How many bits the copy-th flipped copy of a frame gets; may draw from rng.
using FlipCount = std::function<unsigned(int copy, std::mt19937& rng)>;

// One to four flips, drawn from rng.
unsigned oneToFourFlips(int copy, std::mt19937& rng);

// Which copies a frame gives: all its prefixes (the empty one and the frame itself
// included), or flipCopies copies with flips(copy, rng) bits flipped at places drawn
// from rng (none of an empty frame).
struct Damage {
    bool prefixes = true;
    int flipCopies = 0;
    FlipCount flips = oneToFourFlips;
};

std::vector<Octets> damagedCopies(const Octets& frame, const Damage& damage, std::mt19937& rng);

// What a host reads of a frame: decode() (handed a valid pointer even for no octets),
// the fields 0 to fields - 1, the whole listing, the text of subsystem and the filter's
// verdict. Returns decode()'s result and the listing; the decoder's exceptions pass.
struct HostView {
    bool decoded = false;
    QString listing;
};
HostView hostCalls(Codec::Decoder& decoder, const Octets& frame, long fields, const QString& subsystem);

// What a reference decode (a protocol root over the same descriptions) found of a frame:
// clean when it marked nothing, and its listing in getAllAsText's form where it has one.
struct Reference {
    bool clean = false;
    std::optional<QString> listing;
};

// hostCalls on the frame held to the reference: no exception leaves the decoder, decode()
// is false where the reference is not clean, and the listing equals the reference's.
// Why a rule is broken, or a null string.
QString brokenAgainst(Codec::Decoder& decoder, const Octets& frame, long fields, const QString& subsystem,
                      const Reference& reference);

// Logs a broken copy (frame name, octets in hex, why) while failures is at most 20.
void logBroken(const std::string& name, const Octets& frame, const QString& why, int failures);

struct DamageRun {
    int decoded = 0;
    int failures = 0;
};

// broken(copy) over the damaged copies of every frame of corpus (items with a name and
// bytes, as zrtool::NamedFrame): a null string when the copy keeps every rule, else why.
template <class Corpus, class Check>
DamageRun runDamaged(const Corpus& corpus, const Damage& damage, std::mt19937& rng, Check&& broken)
{
    DamageRun run;
    for (const auto& f : corpus) {
        for (const Octets& copy : damagedCopies(f.bytes, damage, rng)) {
            ++run.decoded;
            const QString why = broken(copy);
            if (!why.isNull())
                logBroken(f.name, copy, why, ++run.failures);
        }
    }
    return run;
}

} // namespace zrtest
