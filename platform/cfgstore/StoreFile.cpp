#include "StoreFile.h"

#include "DirPath.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t StoreFileMode = 0600;

QString errnoText(int err = errno)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Removes the temporary files of a write that did not complete.
class TempFiles
{
public:
    ~TempFiles()
    {
        for (const QString& p : std::as_const(m_paths))
            ::unlink(encoded(p).constData());
    }
    void add(const QString& path) { m_paths.append(path); }
    void release() { m_paths.clear(); }

private:
    QStringList m_paths;
};

QMap<QString, QVariant> contents(QSettings& s)
{
    QMap<QString, QVariant> map;
    const QStringList keys = s.allKeys();
    for (const QString& k : keys)
        map.insert(k, s.value(k));
    return map;
}

bool syncToDisk(const QString& path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// QSettings notices a changed file by size and modification time; make sure the
// replacement never carries the old time, even when written in the same millisecond.
void advanceMtime(const QString& path, const struct stat& old)
{
    struct stat st {};
    if (::stat(encoded(path).constData(), &st) != 0)
        return;
    const auto ms = [](const struct timespec& t) {
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    if (ms(st.st_mtim) > ms(old.st_mtim))
        return;
    const qint64 next = ms(old.st_mtim) + 1;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = next / 1000;
    times[1].tv_nsec = (next % 1000) * 1000000;
    ::utimensat(AT_FDCWD, encoded(path).constData(), times, 0);
}

} // namespace

StoreWriteResult writeStoreChanges(const QString& fileName, const StoreChanges& changes,
                                   QString* error)
{
    const QFileInfo info(fileName);
    const QString dir = info.absolutePath();
    const QString file = info.absoluteFilePath();
    const auto failed = [&](const QString& reason) {
        *error = QStringLiteral("cannot write store %1: %2").arg(fileName, reason);
        return StoreWriteResult::Failed;
    };
    if (!makeDirPath(dir, error))
        return StoreWriteResult::Failed;

    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.lock())
        return failed(QStringLiteral("cannot lock it"));

    struct stat old {};
    bool exists = false;
    QByteArray bytes;
    if (::stat(encoded(file).constData(), &old) == 0) {
        exists = true;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read store %1: %2").arg(fileName, in.errorString());
            return StoreWriteResult::Failed;
        }
        bytes = in.readAll();
    } else if (errno != ENOENT) {
        *error = QStringLiteral("cannot read store %1: %2").arg(fileName, errnoText());
        return StoreWriteResult::Failed;
    }

    // Work on a private copy beside the file, so the rename replaces it at once.
    TempFiles temps;
    QTemporaryFile tmp(dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        return failed(tmp.errorString());
    const QString work = tmp.fileName();
    temps.add(work);
    if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        return failed(tmp.errorString());
    tmp.close();

    QMap<QString, QVariant> expected;
    {
        QSettings writer(work, QSettings::IniFormat);
        if (writer.status() == QSettings::FormatError) {
            *error = QStringLiteral("cannot rewrite unreadable store %1").arg(fileName);
            return StoreWriteResult::Unreadable;
        }
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            if (it.value())
                writer.setValue(it.key(), *it.value());
            else
                writer.remove(it.key());
        }
        writer.sync();
        if (writer.status() != QSettings::NoError)
            return failed(QStringLiteral("write failed"));
        expected = contents(writer);
    }

    // QSettings may report success after a short write (file size limit), so read
    // the result back under a name it has never cached and compare.
    const QString checked = work + QStringLiteral("v");
    if (::rename(encoded(work).constData(), encoded(checked).constData()) != 0)
        return failed(errnoText());
    temps.add(checked);
    {
        QSettings reader(checked, QSettings::IniFormat);
        if (reader.status() != QSettings::NoError || contents(reader) != expected)
            return failed(QStringLiteral("the written file does not read back"));
    }

    if (::chmod(encoded(checked).constData(), exists ? (old.st_mode & 07777) : StoreFileMode) != 0
        || !syncToDisk(checked))
        return failed(errnoText());
    if (exists)
        advanceMtime(checked, old);
    if (::rename(encoded(checked).constData(), encoded(file).constData()) != 0)
        return failed(errnoText());
    temps.release();
    return StoreWriteResult::Written;
}
