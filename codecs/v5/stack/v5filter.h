#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace v5 {

class V5;

// The filter settings that V5::FilterMessage reads, and the names the decoder offers
// as information-field lists.
struct V5FilterData {
    // The message groups, in the order of the LAPV5 subsystem switches.
    enum GroupIndex { Pstn = 0, Control = 1, Protection = 2, Bcc = 3, LinkControl = 4 };
    static constexpr int kGroups = 5;
    static constexpr int kLapSwitches = 8;
    static constexpr int kMessageTypes = 256;

    struct MessageGroup {
        uint8_t active = 0;
        std::array<uint8_t, kMessageTypes> switches;
        std::array<std::optional<std::string>, kMessageTypes> names;

        MessageGroup() { switches.fill(1); }
    };

    V5FilterData();

    // The group of a message type (-1, a missing type, counts as PSTN).
    static GroupIndex groupOfType(int32_t type);

    // The message names of the five groups from the "=" entries of the root's "MType"
    // that are not error entries; without a layer-3 protocol or "MType" no names.
    void BindNames(const V5* root);

    uint8_t enabled = 0;
    uint8_t lapv5ListActive = 0;
    uint8_t showLayer2 = 1;
    std::array<uint8_t, kLapSwitches> lapv5Switches;
    std::array<const char*, kLapSwitches> lapv5Names;
    std::array<MessageGroup, kGroups> groups;
};

} // namespace v5
