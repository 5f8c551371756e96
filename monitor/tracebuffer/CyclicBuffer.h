#pragma once
// A ring of packet records over a block of memory: the CBInfo header, then the data
// area. The object owns nothing; it works in place on the memory it is given.

#include "CBInfo.h"
#include "velmo.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The exceptions and the checks shared by every instantiation, so that all of them
// throw the same types.
class CyclicBufferBase {
public:
    class InvalidCBInfo : public velmo::invalid_argument {
    public:
        using velmo::invalid_argument::invalid_argument;
    };
    class BufferTooSmall : public velmo::invalid_argument {
    public:
        using velmo::invalid_argument::invalid_argument;
    };
    class PacketTooBig : public velmo::invalid_argument {
    public:
        using velmo::invalid_argument::invalid_argument;
    };
    class IntegrityError : public velmo::range_error {
    public:
        using velmo::range_error::range_error;
    };
    class BufferLocked : public velmo::runtime_error {
    public:
        using velmo::runtime_error::runtime_error;
    };
    class BufferOverflow : public velmo::runtime_error {
    public:
        using velmo::runtime_error::runtime_error;
    };
    class BufferUnderflow : public velmo::runtime_error {
    public:
        using velmo::runtime_error::runtime_error;
    };

    static constexpr unsigned HeaderSize = CBInfo::Size;
    static constexpr unsigned MaxPacketSize = CBInfo::MaxPacketSize;
    static constexpr unsigned MinTotalSize = HeaderSize + MaxPacketSize; // 560
    static constexpr unsigned MinSize = MaxPacketSize - 1;               // 299, the empty linear image
    static constexpr unsigned RecordHeaderSize = 12;

    // The walk errors, also thrown by readers that step on their own.
    [[noreturn]] static void badRecord(std::uint32_t pos);
    [[noreturn]] static void passingOverHead();

protected:
    // Checks an existing header against the mapped length; throws InvalidCBInfo.
    static CBInfo* attachHeader(void* memory, std::size_t mappedLength);
    // Writes an empty ring's header into total_size bytes; throws BufferTooSmall.
    static CBInfo* createHeader(CBInfo* memory, std::uint64_t totalSize);

    [[noreturn]] static void passingOverEnd();
    [[noreturn]] static void noRoomAtHead(std::uint32_t head);
    [[noreturn]] static void locked(const char* operation);
    [[noreturn]] static void tooBig();
    [[noreturn]] static void overflow();
    [[noreturn]] static void underflow();
};

template <class P>
class CyclicBuffer : public CyclicBufferBase {
public:
    // A cursor over the records, copied by value. pos == size is the end mark.
    class iterator {
    public:
        iterator() = default;
        iterator(const CyclicBuffer* b, std::uint32_t p)
            : buffer(b)
            , pos(p)
        {
        }

        bool valid() const { return buffer && buffer->valid(pos); }
        // The record at pos, or null when pos holds none. Throws IntegrityError
        // when the record does not fit the data area.
        const P* packet() const
        {
            if (!buffer)
                return nullptr;
            const View v = buffer->view();
            return validIn(v, pos) ? buffer->recordIn(v, pos) : nullptr;
        }
        // Steps to the next record; at head the iterator takes the end mark.
        void advance()
        {
            if (!buffer)
                return;
            const View v = buffer->view();
            if (validIn(v, pos))
                pos = buffer->stepIn(v, pos, true);
        }

        const CyclicBuffer* buffer = nullptr;
        std::uint32_t pos = 0;
    };

    // Attach: a ring that already exists in memory of mappedLength bytes.
    CyclicBuffer(void* memory, std::size_t mappedLength)
        : m_header(attachHeader(memory, mappedLength))
        , m_data(m_header->bytes() + HeaderSize)
        , m_capacity(static_cast<std::uint32_t>(mappedLength - HeaderSize > UINT32_MAX ? UINT32_MAX
                                                                                     : mappedLength - HeaderSize))
    {
    }

    // Create: an empty ring in total_size bytes (at least 560).
    template <std::integral N>
    CyclicBuffer(CBInfo* memory, N total_size)
        : m_header(createHeader(memory, total_size < 0 ? 0 : static_cast<std::uint64_t>(total_size)))
        , m_data(m_header->bytes() + HeaderSize)
        , m_capacity(m_header->size())
    {
    }

    CBInfo* header() const { return m_header; }
    unsigned char* data() const { return m_data; }
    // Bytes of data area the mapping holds; size never may exceed it.
    std::uint32_t capacity() const { return m_capacity; }

    iterator begin() const { return iterator(this, m_header->tail()); }

    bool empty() const { return m_header->full() != 1 && m_header->head() == m_header->tail(); }

    unsigned free_space() const
    {
        if (m_header->full() == 1)
            return 0;
        const std::uint32_t head = m_header->head();
        const std::uint32_t tail = m_header->tail();
        if (head < tail)
            return tail - head;
        return m_header->size() - head + tail;
    }

    bool valid(unsigned pos) const { return validIn(view(), pos); }

    // The header words a reader needs, loaded once for one call. max_packet_size is
    // 300 in every ring (attach checks it), so walks use the constant.
    struct View {
        std::uint32_t head;
        std::uint32_t tail;
        std::uint32_t size;
        bool full;
        bool operator==(const View&) const = default;
    };
    View view() const
    {
        // One read of the pointer: each acquire load would make the compiler read it again.
        const CBInfo* h = m_header;
        const std::uint32_t head = h->head();
        const std::uint32_t tail = h->tail();
        const std::uint32_t size = h->size();
        return View{head, tail, size, h->full() == 1};
    }

    static bool validIn(const View& v, std::uint32_t pos)
    {
        if ((!v.full && v.head == v.tail) || pos >= v.size)
            return false;
        if (v.tail < v.head)
            return v.tail <= pos && pos < v.head;
        return pos >= v.tail || pos < v.head;
    }

    unsigned next_position(unsigned pos, unsigned length) const
    {
        const std::uint64_t end = std::uint64_t(pos) + length;
        const std::uint32_t head = m_header->head();
        const std::uint32_t size = m_header->size();
        if (pos < head && end > head)
            passingOverHead();
        if (pos >= head && end > size)
            passingOverEnd();
        if (end > size || size - end < m_header->max_packet_size())
            return 0;
        return static_cast<unsigned>(end);
    }

    unsigned next_head(unsigned length) const
    {
        const std::int64_t room = std::int64_t(m_header->size()) - length - m_header->head();
        if (room < std::int64_t(m_header->max_packet_size()))
            return 0;
        return m_header->head() + length;
    }

    // The header words are loaded once and the drops are worked out on local copies;
    // tail and full are stored once before the copy, head with release after it.
    // It is the writer's hot path, so it is inlined into the caller's loop.
    [[gnu::always_inline]] void push(const P* packet)
    {
        CBInfo* const h = m_header; // one read of the pointer (see view())
        if (h->locked())
            locked("push");
        const unsigned length = RecordHeaderSize + packet->body_size();
        const std::uint32_t max = h->max_packet_size();
        if (length > max)
            tooBig();
        const View v = view();
        // A linear image's data area can be smaller than a record; dropping cannot help.
        if (length > v.size)
            overflow();
        std::uint32_t tail = v.tail;
        if (freeIn(v.head, tail, v.size, v.full) < length) {
            if (h->overwrite() != 1)
                overflow();
            // drop_until(length); locked was seen clear above.
            if (v.size > m_capacity)
                badRecord(tail);
            bool dropped = false;
            try {
                // drop() while the record does not fit; the ring empties before that can fail.
                do {
                    if (!(v.full && !dropped) && v.head == tail)
                        underflow();
                    tail = dropStep(v, tail);
                    dropped = true;
                } while (freeIn(v.head, tail, v.size, false) < length);
            } catch (...) {
                // The records dropped before the failure stay dropped.
                if (dropped) {
                    h->setTail(tail);
                    h->setFull(0);
                }
                throw;
            }
            h->setTail(tail);
            h->setFull(0);
        }
        const std::uint32_t head = v.head;
        if (std::uint64_t(head) + length > std::min(v.size, m_capacity))
            noRoomAtHead(head);
        copyRecord(m_data + head, packet, length);
        // The record starts at head, so neither of the step's ring checks can fire.
        const std::uint32_t newHead = nextPosition(v, head, length);
        h->setHead(newHead);
        if (newHead == tail)
            h->setFull(1);
    }

    void drop()
    {
        if (m_header->locked())
            locked("drop");
        if (empty())
            underflow();
        const View v = view();
        const std::uint32_t newTail = stepIn(v, v.tail, false);
        m_header->setTail(newTail);
        m_header->setFull(0);
    }

    unsigned drop_until(unsigned n)
    {
        if (m_header->locked())
            locked("drop_until");
        n = std::min<unsigned>(n, m_header->size());
        while (free_space() < n)
            drop();
        return free_space();
    }

    unsigned truncate()
    {
        if (m_header->locked())
            locked("truncate");
        const std::uint32_t head = m_header->head();
        const std::uint32_t tail = m_header->tail();
        if (empty()) {
            m_header->setHead(0);
            m_header->setTail(0);
            m_header->setSize(m_header->max_packet_size() - 1);
        } else if (tail < head) {
            m_header->setSize(head + m_header->max_packet_size() - 1);
            m_header->setHead(0);
            m_header->setTail(0);
            m_header->setFull(1);
        }
        return m_header->size();
    }

    // The checked record at pos: its header and body lie inside the data area and its
    // length is at most max_packet_size. Its content (body, link) is not judged here.
    const P* record(std::uint32_t pos) const { return recordIn(view(), pos); }

    const P* recordIn(const View& v, std::uint32_t pos) const
    {
        if (v.size > m_capacity || pos > v.size || v.size - pos < RecordHeaderSize)
            badRecord(pos);
        const P* p = reinterpret_cast<const P*>(m_data + pos);
        const unsigned length = RecordHeaderSize + p->body_size();
        if (length > MaxPacketSize || length > v.size - pos)
            badRecord(pos);
        return p;
    }

    // The one step of the ring, shared by the writer, the walks and the seek: from a
    // record of length bytes at pos, which fits the data area, to where the next one
    // starts. That is its end, or 0 when fewer than MaxPacketSize bytes would remain
    // after it, so a record is never split. A record that runs over head, or a wrap
    // from below head, can only come from a broken ring (a walk would go round
    // forever), so both throw.
    [[gnu::always_inline]] static std::uint32_t nextPosition(const View& v, std::uint32_t pos, unsigned length)
    {
        const std::uint32_t end = pos + length; // <= size
        if (pos < v.head && end > v.head) [[unlikely]]
            passingOverHead();
        // A branch, not a select: the next load then need not wait for the compare.
        if (v.size - end < MaxPacketSize) [[unlikely]] {
            if (pos < v.head)
                badRecord(pos);
            return 0;
        }
        return end;
    }

    // From the record at pos to the next one; with markEnd the end mark (size) when
    // that is head.
    std::uint32_t stepIn(const View& v, std::uint32_t pos, bool markEnd) const
    {
        std::uint32_t next = nextPosition(v, pos, RecordHeaderSize + recordIn(v, pos)->body_size());
        if (markEnd && next == v.head)
            next = v.size;
        return next;
    }

private:
    static std::uint32_t freeIn(std::uint32_t head, std::uint32_t tail, std::uint32_t size, bool full)
    {
        if (full)
            return 0;
        return head < tail ? tail - head : size - head + tail;
    }

    // One block copy of a record (12 to 300 bytes). Short records, the usual case, are
    // moved as two overlapping fixed-size halves, which the compiler inlines.
    static void copyRecord(unsigned char* to, const void* record, unsigned length)
    {
        const auto* from = static_cast<const unsigned char*>(record);
        if (length >= 32 && length <= 64) {
            std::memcpy(to, from, 32);
            std::memcpy(to + length - 32, from + length - 32, 32);
        } else if (length >= 16 && length < 32) {
            std::memcpy(to, from, 16);
            std::memcpy(to + length - 16, from + length - 16, 16);
        } else {
            std::memcpy(to, from, length);
        }
    }

    // The tail after dropping the record at tail: the checks of recordIn and stepIn
    // in one, for a size already known to fit the mapping.
    std::uint32_t dropStep(const View& v, std::uint32_t tail) const
    {
        if (tail > v.size || v.size - tail < RecordHeaderSize)
            badRecord(tail);
        const unsigned length = RecordHeaderSize + reinterpret_cast<const P*>(m_data + tail)->body_size();
        if (length > MaxPacketSize || length > v.size - tail)
            badRecord(tail);
        return nextPosition(v, tail, length);
    }

    CBInfo* m_header;
    unsigned char* m_data;
    std::uint32_t m_capacity;
};
