#include "CBData.h"

#include <algorithm>

CBData::CBData(void* memory, std::size_t mappedLength)
    : m_buffer(memory, mappedLength)
{
}

CBData::~CBData() = default;

void CBData::first()
{
    m_cursor = std::make_unique<Spot>();
    m_cursor->pos = m_buffer.header()->tail();
    m_noFreeSpace = m_buffer.free_space() == 0;
}

bool CBData::stepUnchecked(Spot& s, Buffer::View v) const
{
    if (!Buffer::validIn(v, s.pos))
        return park(s, v);
    if (!stepFrom(s, v, m_buffer.recordIn(v, s.pos)))
        return false;
    s.keep(s.record, v);
    return true;
}

bool CBData::parkUnlessOnRecord(Spot& s) const
{
    const Buffer::View v = m_buffer.view();
    if (s.holds(v) || Buffer::validIn(v, s.pos))
        return true;
    return park(s, v);
}

int CBData::count()
{
    m_indexed = false;
    m_index.clear();
    m_stride = IndexStride;
    first();
    // One call: the header is read once, and the walk checks every record.
    const Buffer::View v = m_buffer.view();
    const Snapshot seen{v.head, v.tail, v.size, m_buffer.header()->full()};
    unsigned n = 0;
    std::uint32_t pos = v.tail;
    if (Buffer::validIn(v, pos)) {
        do {
            if ((n & (m_stride - 1)) == 0) {
                if (m_index.size() == MaxIndexEntries) {
                    // Keep every other entry: the stride doubles, the size halves.
                    for (std::size_t i = 0; 2 * i < m_index.size(); ++i)
                        m_index[i] = m_index[2 * i];
                    m_index.resize((m_index.size() + 1) / 2);
                    m_stride *= 2;
                }
                if ((n & (m_stride - 1)) == 0)
                    m_index.push_back(pos);
            }
            ++n;
            pos = m_buffer.stepIn(v, pos, true);
        } while (Buffer::validIn(v, pos));
    }
    m_cursor->pos = v.head;
    m_index.shrink_to_fit();
    m_counted = n;
    m_seen = seen;
    m_indexed = true;
    return static_cast<int>(n);
}

CBData::Snapshot CBData::snapshot() const
{
    const CBInfo* h = m_buffer.header();
    return Snapshot{h->head(), h->tail(), h->size(), h->full()};
}

bool CBData::place(Spot& s, unsigned n, unsigned from, bool& indexed) const
{
    indexed = false;
    if (m_indexed && snapshot() == m_seen) {
        if (n >= m_counted) {
            s = Spot{};
            s.pos = m_buffer.header()->head();
            return false;
        }
        unsigned k = n % m_stride;
        if (from <= n && n - from <= k) {
            k = n - from;
        } else {
            s = Spot{};
            s.pos = m_index[n / m_stride];
        }
        if (!skip(s, k))
            return false;
        indexed = true;
        return parkUnlessOnRecord(s);
    }
    s = Spot{};
    s.pos = m_buffer.header()->tail();
    if (!parkUnlessOnRecord(s))
        return false;
    return skip(s, n);
}

bool CBData::skip(Spot& s, unsigned k) const
{
    if (k == 0)
        return true;
    // One call: the header is read once, and only the record headers on the way are
    // read. The checks are those of a step; the record landed on is checked and kept.
    const Buffer::View v = m_buffer.view();
    std::uint32_t pos = s.pos;
    if (!s.holds(v) && !Buffer::validIn(v, pos))
        return park(s, v);
    m_buffer.recordIn(v, pos); // also checks size against the mapping
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_buffer.data());
    do {
        // pos holds a record that fits the data area.
        pos = Buffer::nextPosition(v, pos, Buffer::RecordHeaderSize + reinterpret_cast<const BinPacket*>(base + pos)->body_size());
        // The step from a record lands on head or on the next record.
        if (pos == v.head) [[unlikely]]
            return park(s, v);
        __builtin_prefetch(reinterpret_cast<const void*>(base + pos + PrefetchAhead));
        const std::uint32_t room = v.size - pos;
        if (room < Buffer::RecordHeaderSize) [[unlikely]]
            Buffer::badRecord(pos);
        const unsigned length = Buffer::RecordHeaderSize + reinterpret_cast<const BinPacket*>(base + pos)->body_size();
        if (length > Buffer::MaxPacketSize || length > room) [[unlikely]]
            Buffer::badRecord(pos);
    } while (--k > 0);
    s.pos = pos;
    s.keep(reinterpret_cast<const BinPacket*>(base + pos), v);
    return true;
}

bool CBData::seek(unsigned n)
{
    if (!m_cursor)
        m_cursor = std::make_unique<Spot>();
    bool indexed = false;
    return place(*m_cursor, n, NoPacket, indexed);
}

CBData::Cursor CBData::cursorAt(unsigned n) const
{
    Cursor cursor(this);
    cursor.seek(n);
    return cursor;
}

CBData::Cursor::Cursor(const CBData* owner)
    : m_owner(owner)
{
}

