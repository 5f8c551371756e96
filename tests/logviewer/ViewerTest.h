#pragma once
// Shared set-up of the log viewer tests: Fusion and a fixed font, a private home per
// test function with the event log inside it, and fixture entries.

#include "ZrLog.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <memory>

namespace viewer {

inline void setUpApplication()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}

// HOME, XDG_STATE_HOME and ZR_EVENT_LOG inside a fresh directory.
struct PrivateHome {
    PrivateHome()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/.local/state")));
        qputenv("ZR_EVENT_LOG", QFile::encodeName(log()));
    }
    ~PrivateHome() { qunsetenv("ZR_EVENT_LOG"); }
    QString log() const { return dir.path() + QStringLiteral("/events.log"); }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QTemporaryDir dir;
};

inline QByteArray entries(const QString& tag, int count, int first = 0)
{
    QByteArray out;
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    for (int k = first; k < first + count; ++k)
        out += ZrLog::encodeEntry(t.addSecs(k), QStringLiteral("demo"), k % 3 ? QStringLiteral("event") : QStringLiteral("error"),
                                  tag + QString::number(k));
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes, bool append = false)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)) && f.write(bytes) == bytes.size();
}

} // namespace viewer
