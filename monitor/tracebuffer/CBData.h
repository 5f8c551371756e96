#pragma once
// The monitor's reading object over one trace: a ring of BinPacket records with a
// shared cursor (first/next/current), a packet count, and a sparse offset index that
// count() builds so that seek(n) and independent cursors reach any packet at once.
// It does not own the mapping.

#include "CyclicBuffer.h"
#include "zrtrace_packet.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using BinPacket = zrtrace_packet;

class CBData {
public:
    using Buffer = CyclicBuffer<BinPacket>;
    using iterator = Buffer::iterator;

    // The index keeps the offset of every K-th record; K starts here and doubles
    // while the index would exceed MaxIndexEntries (4 MiB).
    static constexpr unsigned IndexStride = 256;
    static constexpr std::size_t MaxIndexEntries = std::size_t(1) << 20;

    // A read cursor of its own that shares the offset index. Several can walk at
    // once; none moves the shared cursor.
    class Cursor {
    public:
        bool seek(unsigned n)
        {
            m_placed = m_owner->place(m_it, n);
            return m_placed;
        }
        bool next()
        {
            m_placed = m_placed && m_owner->step(m_it);
            return m_placed;
        }
        // The record under the cursor, or null when it stands on none.
        const BinPacket* current() const { return m_placed ? m_it.packet() : nullptr; }

    private:
        friend class CBData;
        explicit Cursor(const CBData* owner);
        const CBData* m_owner;
        iterator m_it;
        bool m_placed = false;
    };

    // Attach to a trace in mappedLength bytes of memory (throws InvalidCBInfo).
    CBData(void* memory, std::size_t mappedLength);
    // Create an empty ring in total_size bytes (throws BufferTooSmall).
    template <std::integral N>
    CBData(CBInfo* memory, N total_size)
        : m_buffer(memory, total_size)
    {
    }
    CBData(const CBData&) = delete;
    CBData& operator=(const CBData&) = delete;
    virtual ~CBData();

    Buffer& buffer() { return m_buffer; }
    const Buffer& buffer() const { return m_buffer; }

    // Puts the cursor on the oldest record; notes whether the ring has no free space.
    void first();
    // Advances; false (cursor parked at head) when it stands on no record.
    bool next() { return m_cursor && step(*m_cursor); }
    // The record under the cursor, or null (also before first()).
    const BinPacket* current() const { return m_cursor ? m_cursor->packet() : nullptr; }
    // Walks the whole ring once, counts its records and builds the index. Leaves the
    // cursor parked. Throws IntegrityError on a bad record.
    int count();
    // Places the cursor on packet n; false when there is no such packet.
    bool seek(unsigned n);
    // A cursor of its own on packet n (on no packet when there is none).
    Cursor cursorAt(unsigned n) const;
    // Bytes the offset index takes.
    std::size_t indexBytes() const { return m_index.capacity() * sizeof(std::uint32_t); }
    // Set by first() when free_space() was 0.
    bool noFreeSpace() const { return m_noFreeSpace; }

private:
    struct Snapshot {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::uint32_t size = 0;
        std::uint8_t full = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const;
    // Places it on packet n by the index, or by a walk from tail when the header has
    // changed since count(). False when there is no packet n.
    bool place(iterator& it, unsigned n) const;
    bool parkUnlessOnRecord(iterator& it) const;
    // Advances it; false (parked at head) when it then stands on no record.
    bool step(iterator& it) const
    {
        const Buffer::View v = m_buffer.view();
        if (Buffer::validIn(v, it.pos)) {
            it.pos = m_buffer.stepIn(v, it.pos, true);
            if (Buffer::validIn(v, it.pos))
                return true;
        }
        it.pos = v.head;
        return false;
    }

    Buffer m_buffer;
    std::unique_ptr<iterator> m_cursor;
    bool m_noFreeSpace = false;

    std::vector<std::uint32_t> m_index;
    unsigned m_stride = IndexStride;
    unsigned m_counted = 0;
    bool m_indexed = false;
    Snapshot m_seen;
};
