#pragma once
// Writes received blocks of packet records into a memory-mapped cyclic trace
// file that drops its oldest records when full. The file is a valid trace at
// every moment, so the monitor can follow it while the capture runs.

#include <QObject>
#include <QString>
#include <memory>

class MMFile;
struct zrtrace_packet;
template <typename P> class CyclicBuffer;

class TraceWriter : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned MinimumSize = 560;

    explicit TraceWriter(QObject* parent = nullptr, const char* name = nullptr);
    ~TraceWriter() override;

    // size is the whole file's size, header included.
    bool open(const QString& path, unsigned size);
    bool close();
    bool isOpened() const { return m_open; }
    // Why the last open failed.
    QString lastError() const { return m_error; }
    unsigned long count() const { return m_count; }

public slots:
    // Copies the complete records of one block; the block stays the caller's.
    void write(void* data, qint64 len);

signals:
    void packetsWritten(unsigned long count);
    // For the capture log: a block that lost records.
    void logMessage(const QString& text);

private:
    bool m_open = false;
    std::unique_ptr<MMFile> m_file;
    std::unique_ptr<CyclicBuffer<zrtrace_packet>> m_buffer;
    unsigned long m_count = 0;
    // Blocks handed to write since the last open.
    unsigned long m_blocks = 0;
    QString m_error;
};
