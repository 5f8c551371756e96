#pragma once
// Reads the event log by line number without holding its text: a sparse index of
// line starts, kept up to date by scanning only what was appended. Truncation and
// replacement are noticed; the reader never writes and never opens anything but a
// regular file.

#include "ZrLog.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <vector>

class LogFile : public QObject {
    Q_OBJECT
public:
    explicit LogFile(QObject* parent = nullptr);
    explicit LogFile(const QString& path, QObject* parent = nullptr);
    ~LogFile() override;

    // Opens the log for reading; false with the reason in errorString().
    bool openForReader();
    // The number of whole lines now; a missing or unreadable log counts 0.
    int getCountLine();
    void jumpToLine(int i);
    QString getTime(int i);
    QString getNameModule(int i);
    QString getMessage(int i);
    QString getType(int i);
    void closeLogFile();

    QString fileName() const { return m_path; }
    QString errorString() const { return m_error; }
    // Whether the last failure was a missing file.
    bool isMissing() const { return m_missing; }
    // Goes up by one each time the lines read so far stop being valid.
    int generation() const { return m_generation; }
    qsizetype indexBytes() const;
    qint64 bytesScanned() const { return m_bytesScanned; }

signals:
    void updatedStatLogFile();

private:
    bool open();
    void dropIndex();
    void reset();
    bool confirmGrowth();
    void scanTo(qint64 size);
    bool entryFor(int i, ZrLog::Entry* entry) const;
    const ZrLog::Entry* cached(int i);
    void watch();
    void changed();
    void setError(const QString& text, bool missing = false);

    QString m_path;
    QString m_error;
    bool m_missing = false;
    int m_fd = -1;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    qint64 m_readEnd = 0;   // bytes scanned so far
    qint64 m_lineStart = 0; // start of the line not yet ended by LF
    int m_lines = 0;
    QByteArray m_head; // the first bytes, to notice a rewrite that grew
    // Sparse index: line m_indexLines[k] starts at m_indexOffsets[k].
    std::vector<int> m_indexLines;
    std::vector<qint64> m_indexOffsets;
    int m_generation = 0;
    qint64 m_bytesScanned = 0;
    int m_cachedLine = -1;
    ZrLog::Entry m_cache;

    QFileSystemWatcher m_watcher;
    bool m_watchingFile = false;
    bool m_watchingDir = false;
    QTimer m_notify;
    QElapsedTimer m_lastNotify;
};
