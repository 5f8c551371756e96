#include "app.h"

#include "icons/log16.xpm.h"
#include "mainformviewerimpl.h"
#include "trayicon.h"

#include <QApplication>
#include <QMenu>

LogViewerApp::LogViewerApp(bool trayAvailable, QObject* parent)
    : QObject(parent)
    , m_window(std::make_unique<mainFormViewerImpl>())
    , m_popup(std::make_unique<QMenu>())
{
    m_popup->addAction(QStringLiteral("Minimize"), m_window.get(), &QWidget::hide);
    m_popup->addAction(QStringLiteral("Quit"), qApp, &QCoreApplication::quit);
    m_tray = std::make_unique<TrayIcon>(QPixmap(log16_xpm),
                                        QCoreApplication::translate("mainFormViewerImpl", "Log events AND Errors"),
                                        m_popup.get());
    connect(m_tray.get(), &TrayIcon::clicked, m_window.get(), &QWidget::showNormal);
    // An XEmbed tray that starts later still docks the icon.
    m_tray->show();
    if (!trayAvailable) {
        m_window->setHideOnMinimize(false);
        m_window->show();
        qWarning("No notification area: showing the log window");
    }
}

LogViewerApp::~LogViewerApp() = default;
