#include "DirPath.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr mode_t PrivateDirMode = 0700;

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

bool makeDirPath(const QString& dir, QString* error)
{
    QStringList missing;
    for (QString cur = dir; !QFileInfo::exists(cur);) {
        missing.prepend(cur);
        const QString parent = QFileInfo(cur).path();
        if (parent == cur)
            break;
        cur = parent;
    }
    for (const QString& d : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(d);
        if (::mkdir(name.constData(), PrivateDirMode) != 0 && errno != EEXIST) {
            *error = QStringLiteral("cannot create directory %1: %2").arg(d, errnoText(errno));
            return false;
        }
        ::chmod(name.constData(), PrivateDirMode);
    }
    if (!QFileInfo(dir).isDir()) {
        *error = QStringLiteral("cannot create directory %1: %2").arg(dir, errnoText(ENOTDIR));
        return false;
    }
    return true;
}
