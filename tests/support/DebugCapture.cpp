/*
 * Swaps in a Qt message handler that stores message texts, and puts the earlier handler back on
 * destruction. The state is file-wide because such a handler is a plain function with no object.
 */
#include "DebugCapture.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

namespace {

QMutex captureMutex;
QStringList captured;
QtMessageHandler previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&captureMutex);
        captured << text;
    }
    if (previous && type != QtDebugMsg)
        previous(type, context, text);
}

} // namespace

DebugCapture::DebugCapture()
{
    // Held across the install, so a message from another thread waits in capture until previous is
    // set.
    QMutexLocker lock(&captureMutex);
    captured.clear();
    previous = qInstallMessageHandler(capture);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(previous);
    QMutexLocker lock(&captureMutex);
    captured.clear();
}

QStringList DebugCapture::lines() const
{
    QMutexLocker lock(&captureMutex);
    return captured;
}

int DebugCapture::count(const QString& start) const
{
    int n = 0;
    for (const QString& line : lines()) {
        if (line.startsWith(start))
            ++n;
    }
    return n;
}
