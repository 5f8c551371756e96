#include "LogWriter.h"

#include <QCoreApplication>
#include <QtDebug>

namespace Remote {

bool LogWriter::write(const QString& text)
{
    const QString why = QStringLiteral("the event log is not available");
    qWarning("%s: %s (%s)", qPrintable(QCoreApplication::applicationName()), qPrintable(text), qPrintable(why));
    return false;
}

} // namespace Remote
