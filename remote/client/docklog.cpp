#include "docklog.h"

#include "logwidget.h"

DockLog::DockLog(QWidget* parent, const char* name)
    : QDockWidget(parent)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("DockLog"));
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_log = new LogWidget(this, "LogWidget");
    setWidget(m_log);
}

void DockLog::log(const QString& message)
{
    m_log->log(message);
}
