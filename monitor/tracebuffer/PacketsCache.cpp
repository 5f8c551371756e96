#include "PacketsCache.h"

#include <QtGlobal>

PacketsCache::PacketsCache(CBData* buffer)
    : m_buffer(buffer)
    , m_last(Capacity - 1)
{
    if (m_buffer) {
        const int n = m_buffer->count();
        m_lastIndex = n > 0 ? static_cast<unsigned>(n - 1) : 0;
    }
}

PacketsCache::~PacketsCache() = default;

const BinPacket* PacketsCache::getData(unsigned index)
{
    if (m_packets.empty() || index < m_first || index > m_last)
        refill(index);
    const unsigned rel = index - m_first;
    if (rel >= m_packets.size()) {
        qDebug("PacketsCache::getData: out of range, size: %d, requested: %d", static_cast<int>(m_packets.size()),
               static_cast<int>(rel));
        return nullptr;
    }
    return m_packets[rel];
}

void PacketsCache::place(unsigned index)
{
    const unsigned n = m_lastIndex + 1;
    m_capacity = Capacity;
    if (n < Capacity) {
        m_first = 0;
        m_capacity = n;
        m_last = m_lastIndex;
    }
    if (index < m_capacity / 2) {
        m_first = 0;
        m_last = m_capacity - 1;
    } else if (n > m_capacity) {
        if (index > m_lastIndex - m_capacity) {
            // At the end of the trace the window holds capacity + 1 packets.
            m_first = m_lastIndex - m_capacity;
            m_last = m_lastIndex;
        } else {
            m_first = index - m_capacity / 2;
            m_last = m_first + m_capacity - 1;
        }
    }
}

void PacketsCache::refill(unsigned index)
{
    place(index);
    m_packets.clear();
    if (!m_buffer)
        return;
    m_packets.reserve(m_last - m_first + 1);
    if (!m_buffer->seek(m_first)) {
        m_packets.push_back(nullptr);
        return;
    }
    for (unsigned i = m_first; i <= m_last; ++i) {
        m_packets.push_back(m_buffer->current());
        if (!m_buffer->next())
            break;
    }
}
