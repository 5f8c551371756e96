#include "LogWriter.h"

#include <ZrLog.h>

#include <QCoreApplication>
#include <QtDebug>

namespace Remote {

bool LogWriter::write(const QString& text)
{
    QString why;
    if (ZrLog::append(QCoreApplication::applicationName(), QStringLiteral("error"), text, &why))
        return true;
    qWarning("%s: %s (event log not written: %s)", qPrintable(QCoreApplication::applicationName()),
             qPrintable(text), qPrintable(why));
    return false;
}

} // namespace Remote
