#include "Fixtures.h"

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

namespace tg {

namespace {

constexpr std::uint32_t kFixtureStart = 1700000000;
constexpr std::uint32_t kDefaultTotal = 4096;
constexpr std::uint32_t kBadRecordIndex = 3;

// Record i of every fixture: a small frame with its FCS, links 0..3 in turn.
Record fixtureRecord(std::uint32_t i, std::uint32_t bodySize)
{
    Record r;
    r.seconds = kFixtureStart + i;
    r.micros = (i * 137u) % 1000000u;
    r.link = std::uint8_t(i % 4);
    for (std::uint32_t k = 0; k + 2 < bodySize; ++k)
        r.body.push_back(std::uint8_t(i * 31u + k));
    appendFcs(r.body);
    return r;
}

std::uint32_t fixtureBodySize(std::uint32_t i)
{
    return 3 + (i * 7u) % 40u;
}

Record record(std::uint32_t i)
{
    return fixtureRecord(i, fixtureBodySize(i));
}

void pushOrThrow(Ring& ring, const Record& r)
{
    if (!ring.push(r))
        throw std::logic_error("fixture ring overflow");
}

// n records in a ring just big enough to hold them without wrapping.
Ring counted(std::uint32_t n)
{
    std::uint64_t total = kHeaderSize + kMaxPacketSize;
    for (std::uint32_t i = 0; i < n; ++i)
        total += kRecordHeaderSize + fixtureBodySize(i);
    if (total > 0xffffffffu)
        throw std::invalid_argument("count too large");
    Ring ring{std::uint32_t(total)};
    for (std::uint32_t i = 0; i < n; ++i)
        pushOrThrow(ring, record(i));
    return ring;
}

Ring wrapped()
{
    Ring ring(kDefaultTotal);
    ring.setOverwrite(true);
    std::uint64_t pushed = 0;
    std::uint32_t i = 0;
    while (pushed < 2ull * ring.size() || ring.full() || ring.tail() <= ring.head()) {
        const Record r = record(i++);
        pushed += kRecordHeaderSize + r.body.size();
        pushOrThrow(ring, r);
    }
    return ring;
}

// Three 100-byte slots in 599 bytes; a fourth push drops the oldest and fills the ring
// again with head = tail = 100.
Ring fullRing()
{
    Ring ring(kHeaderSize + 599);
    ring.setOverwrite(true);
    for (std::uint32_t i = 0; i < 4; ++i)
        pushOrThrow(ring, fixtureRecord(i, 88));
    return ring;
}

Ring oneMaxIn560()
{
    Ring ring(kMinRingTotal);
    pushOrThrow(ring, fixtureRecord(0, kMaxBody));
    return ring;
}

// A 300-byte record ends exactly at the end of the data area, then the walk wraps.
Ring wrapAtEnd()
{
    Ring ring(kHeaderSize + 1000);
    ring.setOverwrite(true);
    std::uint32_t i = 0;
    for (; i < 7; ++i)
        pushOrThrow(ring, fixtureRecord(i, 88));
    pushOrThrow(ring, fixtureRecord(i++, kMaxBody));
    pushOrThrow(ring, fixtureRecord(i, 38));
    return ring;
}

Ring truncatedImage()
{
    Ring ring(kDefaultTotal);
    for (std::uint32_t i = 0; i < 10; ++i)
        pushOrThrow(ring, record(i));
    ring.truncate();
    return ring;
}

// Ten records where record 3 is replaced by r.
Ring withRecord3(const Record& r)
{
    Ring ring(kDefaultTotal);
    for (std::uint32_t i = 0; i < 10; ++i)
        pushOrThrow(ring, i == kBadRecordIndex ? r : record(i));
    return ring;
}

// Offset of record 3 in counted(10) and withRecord3.
std::uint32_t record3Offset()
{
    std::uint32_t off = 0;
    for (std::uint32_t i = 0; i < kBadRecordIndex; ++i)
        off += kRecordHeaderSize + fixtureBodySize(i);
    return off;
}

void setBodySizeOf3(Ring& ring, std::uint16_t v)
{
    writeU16le(ring.data() + record3Offset() + kRecBodySize, v);
}

using Builder = std::function<Bytes()>;

const std::map<std::string, Builder>& builders()
{
    static const std::map<std::string, Builder> table = {
        {"empty", [] { return Ring(kDefaultTotal).bytes(); }},
        {"wrapped", [] { return wrapped().bytes(); }},
        {"full", [] { return fullRing().bytes(); }},
        {"one-300-in-560", [] { return oneMaxIn560().bytes(); }},
        {"wrap-at-end", [] { return wrapAtEnd().bytes(); }},
        {"truncated-image", [] { return truncatedImage().bytes(); }},
        {"bad-signature", [] {
             Ring r = counted(10);
             std::memcpy(r.bytes().data(), "wz4j", 4);
             return r.bytes();
         }},
        {"short-file", [] {
             Bytes b = Ring(kDefaultTotal).bytes();
             b.resize(100);
             return b;
         }},
        {"size-beyond-file", [] {
             Ring r = counted(10);
             writeU32le(&r.bytes()[kOffSize], r.size() + 1);
             return r.bytes();
         }},
        {"head-out-of-range", [] {
             Ring r = counted(10);
             writeU32le(&r.bytes()[kOffHead], r.size());
             return r.bytes();
         }},
        {"tail-out-of-range", [] {
             Ring r = wrapped();
             writeU32le(&r.bytes()[kOffTail], r.size());
             return r.bytes();
         }},
        {"max-not-300", [] {
             Ring r = counted(10);
             writeU32le(&r.bytes()[kOffMaxPacket], 256);
             return r.bytes();
         }},
        {"body-289", [] {
             Ring r = counted(10);
             setBodySizeOf3(r, 289);
             return r.bytes();
         }},
        {"body-65535", [] {
             Ring r = counted(10);
             setBodySizeOf3(r, 65535);
             return r.bytes();
         }},
        {"header-straddles-end", [] {
             Ring r = wrapped();
             writeU32le(&r.bytes()[kOffTail], r.size() - 6);
             return r.bytes();
         }},
        {"body-1", [] {
             Record bad = record(kBadRecordIndex);
             bad.body.resize(1);
             return withRecord3(bad).bytes();
         }},
        {"link-4", [] {
             Record bad = record(kBadRecordIndex);
             bad.link = 4;
             return withRecord3(bad).bytes();
         }},
    };
    return table;
}

bool parseCount(const std::string& text, std::uint32_t* n)
{
    if (text.empty() || text.size() > 9)
        return false;
    std::uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + std::uint32_t(c - '0');
    }
    *n = v;
    return true;
}

} // namespace

std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names = {"empty", "n=<count>"};
    for (const auto& [name, builder] : builders())
        if (name != "empty")
            names.push_back(name);
    return names;
}

bool buildFixture(const std::string& name, Bytes* out, std::string* error)
{
    if (name.rfind("n=", 0) == 0) {
        std::uint32_t n = 0;
        if (!parseCount(name.substr(2), &n) || n > 10000000) {
            *error = "bad record count in \"" + name + "\": use n=0 to n=10000000";
            return false;
        }
        *out = counted(n).bytes();
        return true;
    }
    const auto it = builders().find(name);
    if (it == builders().end()) {
        *error = "unknown state \"" + name + "\"";
        return false;
    }
    *out = it->second();
    return true;
}

} // namespace tg
