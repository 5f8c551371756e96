#pragma once
// A window of up to 500 consecutive packet pointers around the packet last asked
// for. The pointers point into the mapped trace; nothing is copied or owned.

#include "CBData.h"

#include <vector>

class PacketsCache {
public:
    static constexpr unsigned Capacity = 500;

    explicit PacketsCache(CBData* buffer);
    ~PacketsCache();
    PacketsCache(const PacketsCache&) = delete;
    PacketsCache& operator=(const PacketsCache&) = delete;

    // The packet with that number, or null (with a debug line when it lies beyond
    // the window).
    const BinPacket* getData(unsigned index);

    unsigned first() const { return m_first; }
    unsigned last() const { return m_last; }
    unsigned lastIndex() const { return m_lastIndex; }
    unsigned capacity() const { return m_capacity; }
    // Number of pointers held.
    unsigned held() const { return static_cast<unsigned>(m_packets.size()); }

private:
    void place(unsigned index);
    void refill(unsigned index);

    CBData* m_buffer;
    std::vector<const BinPacket*> m_packets;
    unsigned m_first = 0;
    unsigned m_last = 0;
    unsigned m_lastIndex = 0;
    unsigned m_capacity = Capacity;
};
