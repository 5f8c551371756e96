#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dss {

class DSS;

// The DSS1 filter settings that DSS::FilterMessage evaluates. Plain data: the owning
// codec filter writes the members directly. A switch is nonzero to let pass; -1 in a
// number setting means any.
//
// Calls are tracked per (call reference value, originating side): the side is the call
// reference flag XOR the I frame's C/R bit, so calls that the user and the network
// originate on one value keep apart. Index = side * 32768 + value.
class DssFilter {
public:
    static constexpr std::size_t kPatternLimit = 50;
    static constexpr uint8_t kCallMatch = 4;
    static constexpr uint8_t kCallInitial = 3;
    static constexpr std::size_t kCallStates = 65536;

    DssFilter();

    // A-bis kind with an A-bis layer-3 protocol: the A-bis check becomes active. DSS1
    // kind with a DSS1 layer-3 protocol: every call state is reset.
    void BindNames(const DSS* root);

    // The first kPatternLimit bytes; the stored length says where the pattern ends
    // (0 = no pattern).
    void setCallingNumber(std::string_view pattern);
    void setCalledNumber(std::string_view pattern);
    std::string_view callingNumberPattern() const
    {
        return {callingNumber.data(), callingNumberLength};
    }
    std::string_view calledNumberPattern() const
    {
        return {calledNumber.data(), calledNumberLength};
    }

    // A-bis part
    std::array<uint8_t, 256> abisSwitches;
    int32_t abisTei = -1;
    int32_t abisShortVerdict = 1;
    int32_t abisInactive = 1;

    // DSS1 part
    std::array<uint8_t, kCallStates> callStates;
    std::array<uint8_t, 256> messageSwitches;
    int32_t callReference = -1;
    int32_t tei = -1;
    std::array<char, kPatternLimit> callingNumber{};
    std::array<char, kPatternLimit> calledNumber{};
    uint8_t callingNumberLength = 0;
    uint8_t calledNumberLength = 0;
    int32_t noFilter = 1;
};

} // namespace dss
