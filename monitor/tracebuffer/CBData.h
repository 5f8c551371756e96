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
    // How far ahead of a walk its bytes are prefetched.
    static constexpr std::size_t PrefetchAhead = 2048;

    // A walk position: the offset, and the record there once a step has checked it
    // under the header words in seen. current() returns that record as it is; a step
    // whose header words still equal seen goes on from it without checking it again,
    // any other step checks afresh.
    // (The words are kept one by one: copied as one block, the store of a View
    // stalls the next load of it.)
    struct Spot {
        std::uint32_t pos = 0;
        const BinPacket* record = nullptr;
        std::uint32_t seenHead = 0;
        std::uint32_t seenTail = 0;
        std::uint32_t seenSize = 0;
        bool seenFull = false;

        bool holds(const Buffer::View& v) const
        {
            return record && seenHead == v.head && seenTail == v.tail && seenSize == v.size && seenFull == v.full;
        }
        void keep(const BinPacket* p, const Buffer::View& v)
        {
            record = p;
            seenHead = v.head;
            seenTail = v.tail;
            seenSize = v.size;
            seenFull = v.full;
        }
    };

    // A read cursor of its own that shares the offset index. Several can walk at
    // once; none moves the shared cursor.
    class Cursor {
    public:
        // Packet n; from a packet below n that lies no further back than n's index
        // entry the cursor walks on instead of starting at the entry.
        bool seek(unsigned n)
        {
            const unsigned from = m_placed && m_numbered ? m_number : NoPacket;
            m_placed = m_owner->place(m_spot, n, from, m_numbered);
            m_number = n;
            return m_placed;
        }
        // Inlined, as are step() and recordAt(): a walk is a loop of these calls.
        [[gnu::always_inline]] bool next()
        {
            m_placed = m_placed && m_owner->step(m_spot);
            ++m_number;
            return m_placed;
        }
        // The record under the cursor, or null when it stands on none.
        [[gnu::always_inline]] const BinPacket* current() const
        {
            return m_placed ? m_owner->recordAt(m_spot) : nullptr;
        }

    private:
        friend class CBData;
        explicit Cursor(const CBData* owner);
        const CBData* m_owner;
        mutable Spot m_spot;
        bool m_placed = false;
        // m_number is the packet under the cursor as the index counts it (placed
        // through the index, then moved by next()).
        bool m_numbered = false;
        unsigned m_number = 0;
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
    const BinPacket* current() const { return m_cursor ? recordAt(*m_cursor) : nullptr; }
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
    static constexpr unsigned NoPacket = ~0u;
    // Places s on packet n by the index, or by a walk from tail when the header has
    // changed since count(). With from (not NoPacket), s stands on packet from, and
    // the walk goes on from there when that is shorter. indexed tells whether the
    // index placed s. False when there is no packet n.
    bool place(Spot& s, unsigned n, unsigned from, bool& indexed) const;
    // k steps from s; false (parked) when they leave the records.
    bool skip(Spot& s, unsigned k) const;
    bool parkUnlessOnRecord(Spot& s) const;

    // The record at s, or null when s.pos holds none. A record that the last step
    // checked is returned as it is; otherwise the header is read and the record checked.
    [[gnu::always_inline]] const BinPacket* recordAt(Spot& s) const
    {
        if (s.record)
            return s.record;
        const Buffer::View v = m_buffer.view();
        if (!Buffer::validIn(v, s.pos))
            return nullptr;
        s.keep(m_buffer.recordIn(v, s.pos), v);
        return s.record;
    }

    // Advances s; false (parked at head) when it then stands on no record. The
    // header words are loaded once, and the record stepped onto is checked once and
    // left in s for current().
    [[gnu::always_inline]] bool step(Spot& s) const
    {
        const Buffer::View v = m_buffer.view();
        if (!s.holds(v)) [[unlikely]]
            return stepUnchecked(s, v);
        return stepFrom(s, v, s.record);
    }
    // step() from a position not yet checked under v.
    bool stepUnchecked(Spot& s, Buffer::View v) const; // by value: no copy in memory on the fast path
    // step() from the checked record p at s.pos; s.seen* are not touched.
    [[gnu::always_inline]] bool stepFrom(Spot& s, const Buffer::View& v, const BinPacket* p) const
    {
        // p fits the data area.
        const std::uint32_t next = Buffer::nextPosition(v, s.pos, Buffer::RecordHeaderSize + p->body_size());
        // The step from a record lands on head or on the next record.
        if (next == v.head) [[unlikely]]
            return park(s, v);
        const auto* q = reinterpret_cast<const BinPacket*>(m_buffer.data() + next);
        // Walks go forward through memory that is often not cached yet; ask for the
        // bytes a few records on (a prefetch never faults, also past the mapping).
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(q) + PrefetchAhead));
        const std::uint32_t room = v.size - next;
        if (room < Buffer::RecordHeaderSize) [[unlikely]]
            Buffer::badRecord(next);
        const unsigned length = Buffer::RecordHeaderSize + q->body_size();
        if (length > Buffer::MaxPacketSize || length > room) [[unlikely]]
            Buffer::badRecord(next);
        // Stepping from a record kept under v leaves the words in s as they are;
        // stepUnchecked() stores them.
        s.pos = next;
        s.record = q;
        return true;
    }
    static bool park(Spot& s, const Buffer::View& v)
    {
        s.pos = v.head;
        s.record = nullptr;
        return false;
    }

    Buffer m_buffer;
    std::unique_ptr<Spot> m_cursor;
    bool m_noFreeSpace = false;

    std::vector<std::uint32_t> m_index;
    unsigned m_stride = IndexStride;
    unsigned m_counted = 0;
    bool m_indexed = false;
    Snapshot m_seen;
};
