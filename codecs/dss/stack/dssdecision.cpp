// DSS::FilterMessage: the verdict of one frame against a DssFilter, read from the frame's
// bits with the LAPD protocol's bounds-checked reader (most significant bit first).
// Nothing is allocated.

#include "dss.h"
#include "dssfilter.h"

#include "error.h"
#include "match.h"
#include "protocol.h"

#include <array>
#include <string_view>

namespace dss {

using engine::TError;
using engine::TProtocol;

namespace {

constexpr int kTypeSetup = 5;
constexpr int kTypeReleaseComplete = 0x5A;
constexpr int kCalledPartyNumber = 0x70;
constexpr int kCallingPartyNumber = 0x6C;

// A call reference of 3 octets or more: the frame is malformed, as if cut.
struct Malformed {};

} // namespace

int32_t DSS::FilterMessage(const uint8_t* data, int32_t length, DssFilter* settings)
{
    if (!settings)
        return 1;
    try {
        if (m_kind == KindAbis)
            return abisDecision(data, length, *settings);
        return dss1Decision(data, length, *settings);
    } catch (const TError&) {
    } catch (const Malformed&) {
    }
    // A cut A-bis frame is a short frame.
    if (m_kind == KindAbis)
        return settings->abisShortVerdict;
    return settings->noFilter ? 1 : 0;
}

int32_t DSS::dss1Decision(const uint8_t* data, int32_t length, DssFilter& s)
{
    const TProtocol& r = reader();
    const auto tei = int32_t(r.readBits(data, length, 8, 7));
    if (s.tei != -1 && s.tei != tei)
        return 0;
    const uint32_t control = r.readBits(data, length, 16, 8);
    if (control & 1)
        return s.noFilter ? 1 : 0;

    const bool numbers = s.callingNumberLength != 0 || s.calledNumberLength != 0;
    const uint32_t crLength = r.readBits(data, length, 44, 4);
    if (crLength > 2)
        throw Malformed{};
    int32_t typeBit = 48;
    int32_t value = -1;
    uint32_t flag = 0;
    if (crLength != 0) {
        flag = r.readBits(data, length, 48, 1);
        value = int32_t(r.readBits(data, length, 49, crLength == 1 ? 7 : 15));
        typeBit = 48 + 8 * int32_t(crLength);
    }
    const auto type = int32_t(r.readBits(data, length, typeBit, 8));
    if (crLength == 0) {
        // A dummy call reference belongs to no selected call.
        if (s.callReference != -1 || numbers)
            return 0;
        return s.messageSwitches[std::size_t(type)] ? 1 : 0;
    }
    if (s.callReference != -1 && s.callReference != value)
        return 0;

    if (numbers) {
        const uint32_t side = flag ^ r.readBits(data, length, 6, 1);
        uint8_t& state = s.callStates[std::size_t(side * 32768 + uint32_t(value))];
        if (type == kTypeSetup) {
            state &= uint8_t(~DssFilter::kCallMatch);
            const int32_t elements = typeBit + 8;
            bool match = true;
            if (s.calledNumberLength != 0) {
                const int32_t at = findInfoElement(data, length, kCalledPartyNumber, elements);
                if (at != 0) {
                    const auto n = int32_t(r.readBits(data, length, at + 8, 8));
                    match = matchNumber(data, length, s.calledNumber.data(), s.calledNumberLength,
                                        at + 24, n - 1) != 0;
                }
            }
            if (s.callingNumberLength != 0) {
                const int32_t at = findInfoElement(data, length, kCallingPartyNumber, elements);
                if (at != 0) {
                    const auto n = int32_t(r.readBits(data, length, at + 8, 8));
                    int32_t q = at + 16;
                    int32_t used = 0;
                    uint32_t octet = 0;
                    do {
                        octet = r.readBits(data, length, q, 8);
                        q += 8;
                        ++used;
                    } while (!(octet & 0x80) && used < n);
                    match = matchNumber(data, length, s.callingNumber.data(),
                                        s.callingNumberLength, q, n - used) != 0 &&
                            match;
                }
            }
            if (match)
                state |= DssFilter::kCallMatch;
        }
        const bool open = (state & DssFilter::kCallMatch) != 0;
        if (type == kTypeReleaseComplete)
            state &= uint8_t(~DssFilter::kCallMatch);
        if (!open)
            return 0;
    }
    return s.messageSwitches[std::size_t(type)] ? 1 : 0;
}

int32_t DSS::abisDecision(const uint8_t* data, int32_t length, const DssFilter& s)
{
    if (s.abisInactive)
        return 1;
    const TProtocol& r = reader();
    const auto tei = int32_t(r.readBits(data, length, 8, 7));
    if (s.abisTei != -1 && s.abisTei != tei)
        return 0;
    const uint32_t control = r.readBits(data, length, 16, 8);
    if ((control & 3) == 1)
        return s.abisShortVerdict;
    const int32_t start = (control & 1) ? 24 : 32;
    if (int64_t(length) * 8 <= start)
        return s.abisShortVerdict;
    return s.abisSwitches[r.readBits(data, length, start + 8, 8)] ? 1 : 0;
}

int32_t DSS::findInfoElement(const uint8_t* data, int32_t length, int identifier,
                             int32_t position) const
{
    const TProtocol& r = reader();
    const int64_t end = int64_t(length) * 8;
    uint32_t locked = 0;
    int32_t once = -1;
    while (position >= 0 && int64_t(position) + 8 <= end) {
        const uint32_t octet = r.readBits(data, length, position, 8);
        const uint32_t codeset = once >= 0 ? uint32_t(once) : locked;
        if (octet & 0x80) {
            once = -1;
            if ((octet & 0xF0) == 0x90) {
                if (octet & 0x08)
                    once = int32_t(octet & 7);
                else
                    locked = octet & 7;
            } else if (codeset == 0 && int(octet) == identifier) {
                return position;
            }
            position += 8;
            continue;
        }
        once = -1;
        if (codeset == 0 && int(octet) == identifier)
            return position;
        const uint32_t n = r.readBits(data, length, position + 8, 8);
        position += 16 + 8 * int32_t(n);
    }
    return 0;
}

int DSS::matchNumber(const uint8_t* data, int32_t length, const char* pattern,
                     int patternLength, int32_t position, int32_t count) const
{
    const TProtocol& r = reader();
    std::array<char, 256> digits;
    std::size_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const auto c = char(r.readBits(data, length, position + 8 * i, 8));
        if (n < digits.size())
            digits[n++] = c;
    }
    if (!pattern || patternLength <= 0)
        return 0;
    const std::string_view list(pattern, std::size_t(patternLength));
    return engine::matchList(list, std::string_view(digits.data(), n)) ? 1 : 0;
}

} // namespace dss
