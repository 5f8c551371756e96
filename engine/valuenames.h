#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

class TComponent;

// Fills names[first..] from the value table of a field: the "=" entries that are not
// error entries, a later entry replacing an earlier one; a range entry names no single
// value. Every name is reset first; a component that is not a field leaves none. With
// maxBytes a name is cut to at most that many bytes on a character boundary.
void readValueNames(const TComponent* field, std::span<std::optional<std::string>> names,
                    uint32_t first, std::size_t maxBytes = std::string::npos);

// The message names (types 0-255) and cause names (values 0-127) that a family protocol
// class (ISUP, DSS1, A-bis, ...) reads from its message-type and cause-value fields.
class TNameTables {
public:
    // Null when the value has no name.
    const std::string* messageName(int type) const { return find(m_messageNames, type); }
    const std::string* causeName(int value) const { return find(m_causeNames, value); }

    // Types (values) below first stay unnamed; maxBytes as for readValueNames.
    void rebuildMessageNames(const TComponent* mtype, uint32_t first,
                             std::size_t maxBytes = std::string::npos)
    {
        readValueNames(mtype, m_messageNames, first, maxBytes);
    }
    void rebuildCauseNames(const TComponent* cv, uint32_t first)
    {
        readValueNames(cv, m_causeNames, first);
    }

private:
    template <std::size_t N>
    static const std::string* find(const std::array<std::optional<std::string>, N>& names,
                                   int value)
    {
        if (value < 0 || value >= int(N))
            return nullptr;
        const auto& n = names[std::size_t(value)];
        return n ? &*n : nullptr;
    }

    std::array<std::optional<std::string>, 256> m_messageNames;
    std::array<std::optional<std::string>, 128> m_causeNames;
};

} // namespace engine
