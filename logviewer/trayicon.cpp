#include "trayicon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QMouseEvent>

TrayIcon::TrayIcon(const QPixmap& icon, const QString& toolTip, QMenu* popup, QObject* parent)
    : QObject(parent)
    , m_popup(popup)
    , m_icon(icon)
    , m_toolTip(toolTip)
{
}

TrayIcon::~TrayIcon()
{
    hide();
}

QString TrayIcon::cutToolTip(const QString& text)
{
    if (text.size() <= MaxTipChars)
        return text;
    const qsizetype keep = text.at(MaxTipChars - 1).isHighSurrogate() ? MaxTipChars - 1 : MaxTipChars;
    return text.left(keep);
}

void TrayIcon::setIcon(const QPixmap& icon)
{
    m_icon = icon;
    if (m_backend)
        m_backend->setIcon(QIcon(m_icon));
}

void TrayIcon::setToolTip(const QString& text)
{
    m_toolTip = text;
    if (m_backend)
        m_backend->setToolTip(cutToolTip(m_toolTip));
}

void TrayIcon::show()
{
    if (m_backend)
        return;
    m_backend = std::make_unique<QSystemTrayIcon>(QIcon(m_icon));
    m_backend->setToolTip(cutToolTip(m_toolTip));
    m_backend->setContextMenu(m_popup);
    connect(m_backend.get(), &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    m_backend->show();
}

void TrayIcon::hide()
{
    m_backend.reset();
}

// The platform shows the context menu itself, so a Context activation sends
// nothing: our own popup on a right release would open a second menu.
void TrayIcon::activated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        sendMouse(QEvent::MouseButtonPress, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, Qt::LeftButton);
        break;
    case QSystemTrayIcon::DoubleClick:
        sendMouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
        break;
    case QSystemTrayIcon::MiddleClick:
        sendMouse(QEvent::MouseButtonPress, Qt::MiddleButton);
        sendMouse(QEvent::MouseButtonRelease, Qt::MiddleButton);
        break;
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void TrayIcon::sendMouse(QEvent::Type type, Qt::MouseButton button)
{
    const QPoint pos = QCursor::pos();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), QPointF(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &e);
}

bool TrayIcon::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent(static_cast<QMouseEvent*>(e));
        return true;
    default:
        return QObject::event(e);
    }
}

void TrayIcon::mouseMoveEvent(QMouseEvent* e)
{
    e->ignore();
}

void TrayIcon::mousePressEvent(QMouseEvent* e)
{
    e->ignore();
}

void TrayIcon::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->globalPosition().toPoint();
    if (e->button() == Qt::LeftButton) {
        emit clicked(pos);
    } else if (e->button() == Qt::RightButton && m_popup) {
        // Activating the menu around the pop-up lets it take the keyboard and close
        // on a click elsewhere.
        m_popup->activateWindow();
        m_popup->popup(pos);
        m_popup->activateWindow();
        e->accept();
    }
    e->ignore();
}

void TrayIcon::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit doubleClicked(e->globalPosition().toPoint());
    e->ignore();
}
