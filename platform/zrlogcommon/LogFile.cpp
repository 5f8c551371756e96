#include "LogFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int IndexEveryLines = 64;
constexpr qint64 IndexEveryBytes = 64 * 1024;
constexpr qint64 ScanChunk = 1024 * 1024;
constexpr qint64 ShrinkAfterBytes = 1024 * 1024;
constexpr qsizetype HeadBytes = 64;
constexpr int NotifyGapMs = 100;
constexpr qsizetype FetchBlock = 8192;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// count decimal digits at s[at] as a number, or -1.
int digits(QStringView s, qsizetype at, qsizetype count)
{
    int v = 0;
    for (qsizetype k = at; k < at + count; ++k) {
        const char16_t c = s[k].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "YYYY-MM-DDThh:mm:ssZ" in UTC shown as local "yyyy-MM-dd hh:mm:ss"; anything
// else as written.
QString localTime(const QString& t)
{
    static constexpr char16_t Shape[] = u"0000-00-00T00:00:00Z";
    if (t.size() != 20)
        return t;
    for (qsizetype k = 0; k < 20; ++k)
        if (Shape[k] != u'0' && t[k].unicode() != Shape[k])
            return t;
    const QDate date(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
    const int h = digits(t, 11, 2), m = digits(t, 14, 2), s = digits(t, 17, 2);
    if (!date.isValid() || !QTime::isValid(h, m, s))
        return t;
    return QDateTime(date, QTime(h, m, s), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

LogFile::LogFile(QObject* parent)
    : LogFile(ZrLog::defaultPath(), parent)
{
}

LogFile::LogFile(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
    m_notify.setSingleShot(true);
    connect(&m_notify, &QTimer::timeout, this, [this] {
        m_lastNotify.start();
        emit updatedStatLogFile();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &LogFile::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LogFile::changed);
    dropIndex();
}

LogFile::~LogFile()
{
    closeLogFile();
}

bool LogFile::openForReader()
{
    closeLogFile();
    const bool ok = open();
    watch();
    return ok;
}

void LogFile::closeLogFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    dropIndex();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_watchingFile = m_watchingDir = false;
}

void LogFile::setError(const QString& text, bool missing)
{
    m_error = text;
    m_missing = missing;
}

bool LogFile::open()
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        setError(errnoText(errno), errno == ENOENT);
        return false;
    }
    // Never open a FIFO or a device: opening one may block or have side effects.
    if (!S_ISREG(st.st_mode)) {
        setError(S_ISDIR(st.st_mode) ? errnoText(EISDIR) : QStringLiteral("not a regular file"));
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setError(errnoText(errno), errno == ENOENT);
        return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev
        || opened.st_ino != st.st_ino) {
        ::close(fd);
        setError(QStringLiteral("replaced while being opened"));
        return false;
    }
    m_fd = fd;
    m_dev = opened.st_dev;
    m_ino = opened.st_ino;
    setError(QString());
    return true;
}

void LogFile::dropIndex()
{
    m_readEnd = 0;
    m_lineStart = 0;
    m_lines = 0;
    m_head.clear();
    m_indexLines.assign(1, 0);
    m_indexOffsets.assign(1, 0);
    m_indexLines.shrink_to_fit();
    m_indexOffsets.shrink_to_fit();
    m_cachedLine = -1;
    m_cache = {};
}

// The lines read so far are no longer the file's: start again from nothing.
void LogFile::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    dropIndex();
    ++m_generation;
    if (m_watchingFile)
        m_watcher.removePath(m_path);
    m_watchingFile = false;
}

void LogFile::watch()
{
    if (!m_watchingDir)
        m_watchingDir = m_watcher.addPath(QFileInfo(m_path).absolutePath());
    if (m_fd >= 0 && !m_watchingFile)
        m_watchingFile = m_watcher.addPath(m_path);
}

void LogFile::changed()
{
    if (m_watchingFile && !m_watcher.files().contains(m_path))
        m_watchingFile = false;
    if (m_watchingDir && m_watcher.directories().isEmpty())
        m_watchingDir = false;
    if (m_notify.isActive())
        return;
    const qint64 since = m_lastNotify.isValid() ? m_lastNotify.elapsed() : NotifyGapMs;
    m_notify.start(int(std::max<qint64>(0, NotifyGapMs - since)));
}

int LogFile::getCountLine()
{
    struct stat st {};
    const bool present = ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    const int statErrno = errno;
    if (!present || !S_ISREG(st.st_mode)) {
        if (m_fd >= 0 || m_lines > 0)
            reset();
        if (!present)
            setError(errnoText(statErrno), statErrno == ENOENT);
        else
            setError(S_ISDIR(st.st_mode) ? errnoText(EISDIR) : QStringLiteral("not a regular file"));
        watch();
        return 0;
    }
    if (m_fd >= 0 && (st.st_dev != m_dev || st.st_ino != m_ino || st.st_size < m_readEnd))
        reset();
    if (m_fd < 0) {
        const bool ok = open();
        watch();
        if (!ok)
            return 0;
        if (::fstat(m_fd, &st) != 0)
            st.st_size = 0;
    }
    if (st.st_size > m_readEnd) {
        if (!confirmGrowth()) {
            reset();
            if (!open())
                return 0;
            watch();
            if (::fstat(m_fd, &st) != 0)
                st.st_size = 0;
        }
        scanTo(st.st_size);
    }
    return m_lines;
}

// Whether the bytes already indexed are still there: the head and the last LF.
bool LogFile::confirmGrowth()
{
    if (m_readEnd == 0)
        return true;
    QByteArray head(m_head.size(), Qt::Uninitialized);
    if (::pread(m_fd, head.data(), size_t(head.size()), 0) != head.size() || head != m_head)
        return false;
    if (m_lineStart == 0)
        return true;
    char lf = 0;
    return ::pread(m_fd, &lf, 1, m_lineStart - 1) == 1 && lf == '\n';
}

void LogFile::scanTo(qint64 size)
{
    const qint64 from = m_readEnd;
    QByteArray buf(qsizetype(std::min(ScanChunk, size - m_readEnd)), Qt::Uninitialized);
    while (m_readEnd < size) {
        const ssize_t n = ::pread(m_fd, buf.data(), size_t(std::min<qint64>(buf.size(), size - m_readEnd)), m_readEnd);
        if (n <= 0)
            break;
        m_bytesScanned += n;
        if (m_head.size() < HeadBytes)
            m_head.append(buf.constData(), std::min<qsizetype>(n, HeadBytes - m_head.size()));
        const char* p = buf.constData();
        const char* const end = p + n;
        while (const void* lf = std::memchr(p, '\n', size_t(end - p))) {
            p = static_cast<const char*>(lf) + 1;
            const qint64 next = m_readEnd + (p - buf.constData());
            ++m_lines;
            m_lineStart = next;
            if (m_lines - m_indexLines.back() >= IndexEveryLines || next - m_indexOffsets.back() >= IndexEveryBytes) {
                m_indexLines.push_back(m_lines);
                m_indexOffsets.push_back(next);
            }
        }
        m_readEnd += n;
    }
    if (m_readEnd - from >= ShrinkAfterBytes) {
        m_indexLines.shrink_to_fit();
        m_indexOffsets.shrink_to_fit();
    }
}

qsizetype LogFile::indexBytes() const
{
    return qsizetype(m_indexLines.capacity() * sizeof(int) + m_indexOffsets.capacity() * sizeof(qint64));
}

bool LogFile::entryFor(int i, ZrLog::Entry* entry) const
{
    if (i < 0 || i >= m_lines || m_fd < 0)
        return false;
    const auto k = std::upper_bound(m_indexLines.begin(), m_indexLines.end(), i) - m_indexLines.begin() - 1;
    int line = m_indexLines[size_t(k)];
    qint64 pos = m_indexOffsets[size_t(k)];
    bool collecting = line == i;
    QByteArray text;
    char buf[FetchBlock];
    while (pos < m_lineStart) {
        const ssize_t n = ::pread(m_fd, buf, size_t(std::min<qint64>(FetchBlock, m_lineStart - pos)), pos);
        if (n <= 0)
            return false;
        const char* p = buf;
        const char* const end = buf + n;
        while (!collecting) {
            const void* lf = std::memchr(p, '\n', size_t(end - p));
            if (!lf) {
                p = end;
                break;
            }
            p = static_cast<const char*>(lf) + 1;
            collecting = ++line == i;
        }
        if (collecting) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = lf ? lf : end;
            text.append(p, std::min<qsizetype>(stop - p, ZrLog::MaxDecodedLineBytes + 1 - text.size()));
            if (lf || text.size() > ZrLog::MaxDecodedLineBytes)
                break;
        }
        pos += n;
    }
    *entry = ZrLog::decodeEntry(text);
    return true;
}

void LogFile::jumpToLine(int i)
{
    m_cachedLine = -1;
    if (entryFor(i, &m_cache))
        m_cachedLine = i;
}

const ZrLog::Entry* LogFile::cached(int i)
{
    return i == m_cachedLine ? &m_cache : nullptr;
}

QString LogFile::getTime(int i)
{
    if (const ZrLog::Entry* e = cached(i))
        return localTime(e->time);
    ZrLog::Entry e;
    return entryFor(i, &e) ? localTime(e.time) : QString();
}

QString LogFile::getNameModule(int i)
{
    if (const ZrLog::Entry* e = cached(i))
        return e->module;
    ZrLog::Entry e;
    return entryFor(i, &e) ? e.module : QString();
}

QString LogFile::getMessage(int i)
{
    if (const ZrLog::Entry* e = cached(i))
        return e->message;
    ZrLog::Entry e;
    return entryFor(i, &e) ? e.message : QString();
}

QString LogFile::getType(int i)
{
    if (const ZrLog::Entry* e = cached(i))
        return e->type;
    ZrLog::Entry e;
    return entryFor(i, &e) ? e.type : QString();
}
