#include "RemoteWidget.h"

namespace Remote {

RemoteWidget::RemoteWidget(Settings* settings, QWidget* parent, const char* name)
    : QWidget(parent)
    , m_settings(settings)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void RemoteWidget::connectRemote() {}
void RemoteWidget::disconnectRemote() {}
void RemoteWidget::setMenu(QMenu*) {}
void RemoteWidget::activateMenu() {}
void RemoteWidget::deactivateMenu() {}

void RemoteWidget::setConnected(bool connected)
{
    m_connected = connected;
    emit this->connected();
}

} // namespace Remote
