#include "ZrLog.h"

#include "DirPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZrLog {

namespace {

constexpr mode_t LogFileMode = 0600;
const char Ellipsis[] = "\xE2\x80\xA6"; // "…"
constexpr qsizetype EllipsisBytes = sizeof(Ellipsis) - 1;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Appends one character escaped; false when it is a dropped control.
bool appendEscaped(QByteArray& out, char32_t cp)
{
    switch (cp) {
    case U'\\': out += "\\\\"; return true;
    case U'\t': out += "\\t"; return true;
    case U'\n': out += "\\n"; return true;
    case U'\r': out += "\\r"; return true;
    default: break;
    }
    if (cp < 0x20 || cp == 0x7F)
        return false;
    appendUtf8(out, cp);
    return true;
}

// Walks the code points of s; a lone surrogate reads as U+FFFD.
template <typename F>
void forEachCodePoint(QStringView s, F&& f)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        char32_t cp = c.unicode();
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            cp = 0xFFFD;
        }
        if (!f(cp))
            return;
    }
}

QByteArray escapedField(QStringView s)
{
    QByteArray out;
    qsizetype kept = 0;
    forEachCodePoint(s, [&](char32_t cp) {
        if (appendEscaped(out, cp))
            ++kept;
        return kept < MaxFieldChars;
    });
    return out;
}

// The escaped message in at most budget bytes; a cut one ends with "…".
QByteArray escapedMessage(QStringView s, qsizetype budget)
{
    QByteArray out;
    qsizetype lastFit = 0;
    bool cut = false;
    forEachCodePoint(s, [&](char32_t cp) {
        appendEscaped(out, cp);
        if (out.size() > budget) {
            cut = true;
            return false;
        }
        if (out.size() <= budget - EllipsisBytes)
            lastFit = out.size();
        return true;
    });
    if (cut) {
        out.truncate(lastFit);
        out += Ellipsis;
    }
    return out;
}

QString unescaped(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char next = field[i + 1];
            const char plain = next == '\\' ? '\\' : next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : 0;
            if (plain) {
                out += plain;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

QString stateDir()
{
    const QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        return QDir::homePath() + QStringLiteral("/.local/state");
    return base;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Whether the file open for writing as fd ends in LF (or is empty). The writing
// descriptor cannot read, so the last byte is read through a second one.
bool endsWithLf(const QString& path, int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0)
        return true;
    Fd reader;
    reader.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat rst {};
    if (reader.fd < 0 || ::fstat(reader.fd, &rst) != 0 || rst.st_dev != st.st_dev || rst.st_ino != st.st_ino)
        return true;
    char last = '\n';
    return ::pread(reader.fd, &last, 1, rst.st_size - 1) != 1 || last == '\n';
}

} // namespace

QString defaultPath()
{
    const QString forced = qEnvironmentVariable("ZR_EVENT_LOG");
    if (!forced.isEmpty()) {
        if (!QDir::isRelativePath(forced))
            return forced;
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            qWarning("ZR_EVENT_LOG is not an absolute path, ignored: %s", qPrintable(forced));
    }
    return stateDir() + QStringLiteral("/zr/events.log");
}

QByteArray encodeEntry(const QDateTime& time, const QString& module, const QString& type,
                       const QString& message)
{
    QByteArray line = time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss'Z'")).toLatin1();
    line += '\t';
    line += escapedField(module);
    line += '\t';
    line += escapedField(type);
    line += '\t';
    line += escapedMessage(message, MaxEntryBytes - line.size() - 1);
    line += '\n';
    return line;
}

Entry decodeEntry(QByteArrayView line)
{
    if (line.size() > MaxDecodedLineBytes)
        line = line.first(MaxDecodedLineBytes);
    else if (line.endsWith('\r'))
        line.chop(1);
    qsizetype tabs[3];
    qsizetype from = 0;
    for (qsizetype& t : tabs) {
        t = line.indexOf('\t', from);
        if (t < 0)
            return {QString(), QString(), QString(), unescaped(line)};
        from = t + 1;
    }
    return {unescaped(line.first(tabs[0])),
            unescaped(line.sliced(tabs[0] + 1, tabs[1] - tabs[0] - 1)),
            unescaped(line.sliced(tabs[1] + 1, tabs[2] - tabs[1] - 1)),
            unescaped(line.sliced(tabs[2] + 1))};
}

bool append(const QString& module, const QString& type, const QString& message, QString* error)
{
    const QString path = defaultPath();
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = path + QStringLiteral(": ") + reason;
        return false;
    };
    QString dirError;
    if (!makeDirPath(QFileInfo(path).absolutePath(), &dirError))
        return fail(dirError);

    Fd f;
    f.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, LogFileMode);
    if (f.fd < 0)
        return fail(errnoText(errno));

    QByteArray entry = encodeEntry(QDateTime::currentDateTimeUtc(), module, type, message);
    // Writers take turns around the look at the last byte and the write: another
    // writer's entry read half copied would look like a fragment.
    ::flock(f.fd, LOCK_EX);
    // A fragment left by a cut write must not join this entry.
    if (!endsWithLf(path, f.fd))
        entry.prepend('\n');
    const ssize_t n = ::write(f.fd, entry.constData(), size_t(entry.size()));
    if (n < 0)
        return fail(errnoText(errno));
    if (n != entry.size())
        return fail(QStringLiteral("short write (%1 of %2 bytes)").arg(n).arg(entry.size()));
    return true;
}

} // namespace ZrLog
