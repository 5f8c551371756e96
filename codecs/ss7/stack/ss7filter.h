#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ss7 {

class CCS7;

// The SS7 filter settings that CCS7::FilterMessage evaluates. Plain data: the owning
// codec filter writes the members directly. A "switch" is nonzero to let pass.
// Patterns are comma-separated wildcard lists (engine/match.h), cut at kPatternLimit
// characters; the number patterns at kNumberLimit, their stored length says where
// they end (0 turns that number check off).
//
// The call table is keyed by CIC alone: calls on one CIC between different point-code
// pairs share an entry.
class LSCCS7Filter {
public:
    static constexpr std::size_t kPatternLimit = 511;
    static constexpr std::size_t kNumberLimit = 50;
    static constexpr uint8_t kCallOpen = 4;
    static constexpr uint8_t kCallInitial = 3;
    static constexpr std::size_t kCallTableSize = 4096;

    LSCCS7Filter();

    // Copies the message names from the root's ISUP protocol (resetting the call table)
    // and from its SCCP protocol; a protocol the root lacks leaves its part unchanged.
    void BindNames(const CCS7* root);

    // Cut to kPatternLimit / kNumberLimit.
    static void setPattern(std::string& member, std::string_view text);
    void setCallingNumber(std::string_view digits);
    void setCalledNumber(std::string_view digits);
    std::string_view callingNumberPattern() const
    {
        return {callingNumber.data(), callingNumberLength};
    }
    std::string_view calledNumberPattern() const
    {
        return {calledNumber.data(), calledNumberLength};
    }

    // ISUP part
    std::array<uint8_t, kCallTableSize> callTable;
    std::string cicPattern;
    int32_t isupFilterUsed = 0;
    std::array<uint8_t, 256> messageSwitches;
    std::array<std::optional<std::string>, 256> messageNames;
    std::array<char, kNumberLimit> callingNumber{};
    uint8_t callingNumberLength = 0;
    std::array<char, kNumberLimit> calledNumber{};
    uint8_t calledNumberLength = 0;
    int32_t showUnknown = 1;

    // MTP3 part
    std::string opcPattern;
    std::string dpcPattern;
    std::string niPattern;
    int32_t swapPointCodes = 1;
    int32_t noAddressFilter = 1;

    // SCCP part
    uint8_t sccpFilterOn = 0;
    std::array<uint8_t, 256> sccpSwitches;
    std::array<std::optional<std::string>, 256> sccpNames;

    // TCAP part: 0 Begin, 1 End, 2 Continue, 3 Abort, 4 Unidirectional
    uint8_t tcapFilterOn = 0;
    std::array<uint8_t, 8> tcapSwitches;
    static const std::array<const char*, 8> kTcapNames;
};

} // namespace ss7
