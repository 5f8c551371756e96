#pragma once
// Copies of the newest records of a trace that another process is writing. Each
// fetch takes at most `capacity` records added since the last one, reading the live
// header afresh, and then follows the writer's head.

#include "CBData.h"

#include <array>
#include <cstdint>
#include <vector>

class RtPacketQueue {
public:
    static constexpr unsigned DefaultCapacity = 25;
    static constexpr unsigned CopySize = CBInfo::MaxPacketSize;
    using Copy = std::array<std::uint8_t, CopySize>;

    enum class Status { Ok, HeaderChanged };

    RtPacketQueue(CBData* buffer, unsigned capacity = DefaultCapacity);

    // The copies of the new records, oldest first; fetched() of them are valid.
    Status fetch();
    unsigned fetched() const { return m_fetched; }
    const BinPacket* packet(unsigned i) const { return reinterpret_cast<const BinPacket*>(m_copies[i].data()); }
    unsigned capacity() const { return m_capacity; }

private:
    void resync(std::uint32_t pos);

    std::vector<Copy> m_copies;
    CBData* m_buffer;
    unsigned m_capacity;
    unsigned m_fetched = 0;
    std::uint32_t m_position = 0;
    bool m_firstFetch = true;
    // The header words that must not change while the trace is followed.
    std::uint32_t m_size;
    std::uint32_t m_maxPacketSize;
};
