/*
 * Copies new records out of a ring that another process keeps writing, so that readers work on
 * stable memory. fetch() walks from the remembered position towards the head, takes a fresh view
 * of the header for each record and checks the record's bounds before copying it. The copy slots
 * are reused, so packet() results last only until the next fetch().
 */
#include "RtPacketQueue.h"

#include <QString>

#include <cstring>
#include <exception>

RtPacketQueue::RtPacketQueue(CBData* buffer, unsigned capacity)
    : m_copies(capacity)
    , m_buffer(buffer)
    , m_capacity(capacity)
    , m_position(buffer->buffer().header()->head())
    , m_size(buffer->buffer().header()->size())
    , m_maxPacketSize(buffer->buffer().header()->max_packet_size())
{
}

// Only logs; the move to the writer's head happens at the end of fetch().
void RtPacketQueue::resync(std::uint32_t pos)
{
    qDebug("%s", qPrintable(QStringLiteral("RtPacketQueue::fetch: bad record at %1, resync").arg(pos)));
}

RtPacketQueue::Status RtPacketQueue::fetch()
{
    const CBData::Buffer& ring = m_buffer->buffer();
    const CBInfo* header = ring.header();
    m_fetched = 0;
    if (!header->signatureMatches() || header->size() != m_size || header->max_packet_size() != m_maxPacketSize
        || m_size > ring.capacity())
        return Status::HeaderChanged;
    // Following starts at the head of this moment, so records written earlier are not delivered.
    if (m_firstFetch) {
        m_position = header->head();
        m_firstFetch = false;
    }
    const unsigned char* data = ring.data();
    Status status = Status::Ok;
    unsigned i = 0;
    while (i < m_capacity) {
        const CBData::Buffer::View v = ring.view();
        // Only the size checked above bounds the reads.
        if (v.size != m_size) {
            status = Status::HeaderChanged;
            break;
        }
        if (m_position == v.head)
            break;
        if (!CBData::Buffer::validIn(v, m_position)) {
            // The writer dropped the records from here on: it has lapped this reader.
            if (v.full || v.head != v.tail)
                resync(m_position);
            break;
        }
        const std::uint32_t pos = m_position;
        if (v.size - pos < CBData::Buffer::RecordHeaderSize) {
            resync(pos);
            break;
        }
        const BinPacket* record = reinterpret_cast<const BinPacket*>(data + pos);
        const std::uint32_t length = CBData::Buffer::RecordHeaderSize + record->body_size();
        if (length > CopySize || length > v.size - pos) {
            resync(pos);
            break;
        }
        const std::uint32_t end = pos + length;
        // A record that starts before the head must also end by it: position 1000, length 120 and
        // head 1100 give end 1120, which is rejected.
        if (pos < v.head && end > v.head) {
            resync(pos);
            break;
        }
        std::memcpy(m_copies[i].data(), data + pos, length);
        ++i;
        // With less than CopySize bytes left before the end of the ring, the next record is looked
        // for at 0; with exactly CopySize left, it follows directly.
        m_position = v.size - end < CopySize ? 0 : end;
    }
    m_fetched = i;
    // The next fetch starts from the head however the loop ended.
    m_position = header->head();
    return status;
}
