#include "tracewriter.h"

#include "capturelog.h"

#include <CBInfo.h>
#include <CyclicBuffer.h>
#include <MMFile.h>
#include <velmo.h>
#include <zrtrace_packet.h>

#include <QFile>

TraceWriter::TraceWriter(QObject* parent, const char* name)
    : QObject(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

TraceWriter::~TraceWriter()
{
    close();
}

bool TraceWriter::open(const QString& path, unsigned size)
{
    if (m_open)
        return false;
    m_error.clear();
    if (size < MinimumSize) {
        // Checked before the file is touched, so an existing file stays as it is.
        m_error = QStringLiteral("Requested CBuffer size too small");
    } else {
        try {
            const QByteArray name = QFile::encodeName(path);
            m_file = std::make_unique<MMFile>(name.constData(), MMFile::ReadWrite, MMFile::Shared, size);
            auto* header = static_cast<CBInfo*>(m_file->address());
            m_buffer = std::make_unique<CyclicBuffer<zrtrace_packet>>(header, size);
            header->setOverwrite(1);
            m_open = true;
        } catch (const velmo::exception& e) {
            m_error = QString::fromLocal8Bit(e.what());
            m_buffer.reset();
            m_file.reset();
        }
    }
    m_count = 0;
    m_blocks = 0;
    emit packetsWritten(0);
    return m_open;
}

bool TraceWriter::close()
{
    if (!m_open)
        return false;
    m_buffer.reset();
    m_file.reset();
    m_open = false;
    return true;
}

namespace {

// The whole records from p on within rest bytes.
unsigned long recordsIn(const unsigned char* p, qint64 rest)
{
    unsigned long n = 0;
    while (rest >= static_cast<qint64>(zrtrace_packet::HeaderSize)) {
        const qint64 length = static_cast<qint64>(reinterpret_cast<const zrtrace_packet*>(p)->record_size());
        if (length > rest)
            break;
        ++n;
        p += length;
        rest -= length;
    }
    return n;
}

} // namespace

void TraceWriter::write(void* data, qint64 len)
{
    qCDebug(lcCapture, "TraceWriter::write len = %lld", static_cast<long long>(len));
    if (len <= 0 || !m_open || !data)
        return;
    ++m_blocks;
    const auto* p = static_cast<const unsigned char*>(data);
    qint64 rest = len;
    unsigned long record = 0;
    while (rest >= static_cast<qint64>(zrtrace_packet::HeaderSize)) {
        const auto* packet = reinterpret_cast<const zrtrace_packet*>(p);
        const qint64 length = static_cast<qint64>(packet->record_size());
        if (length > rest)
            break;
        ++record;
        try {
            m_buffer->push(packet);
        } catch (const CyclicBufferBase::PacketTooBig& e) {
            qWarning("%s", e.what());
            emit logMessage(tr("Block %1: record %2 longer than %3 bytes, %4 records dropped")
                                .arg(m_blocks)
                                .arg(record)
                                .arg(CyclicBufferBase::MaxPacketSize)
                                .arg(recordsIn(p, rest)));
            rest = 0;
            break;
        } catch (const velmo::exception& e) {
            qWarning("%s", e.what());
            rest = 0;
            break;
        }
        ++m_count;
        p += length;
        rest -= length;
    }
    if (rest > 0)
        qWarning("Truncated record at end of block");
    emit packetsWritten(m_count);
}
