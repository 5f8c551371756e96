#include "remotemdiimpl.h"

#include "docklog.h"
#include "iconfield.h"
#include "windowsettings.h"

#include <RemoteWidget.h>
#include <RemoteWidgetCollection.h>
#include <Settings.h>
#include <ZRRemoteClientInfo.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace Remote {

RemoteMDIImpl::RemoteMDIImpl(Settings* settings, QWidget* parent, const char* name, Qt::WindowFlags f)
    : RemoteMDI(parent, name ? name : "Main_MDI", f)
    , m_settings(settings)
{
    m_workspace = new QMdiArea(this);
    setCentralWidget(m_workspace);
    new WindowSettings(this, m_settings, QString(), "WindowSettings");

    connect(m_workspace, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* sub) { windowActivate(sub ? sub->widget() : nullptr); });
    menuRefresh();

    m_dock = new DockLog(this, "DockLog");
    addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    // Most of the window goes to the workspace.
    resizeDocks({m_dock}, {DockHeight}, Qt::Vertical);

    m_iconField = new IconField(m_workspace, "IconField");
    QMdiSubWindow* toolbar = m_workspace->addSubWindow(m_iconField);
    toolbar->setAttribute(Qt::WA_DeleteOnClose, false);
    toolbar->setWindowTitle(m_iconField->windowTitle());
    connect(m_iconField, &IconField::activated, this, &RemoteMDIImpl::viewPlugin);

    loadPlugins();
}

RemoteMDIImpl::~RemoteMDIImpl()
{
    // The plug-in windows go with the collection, while the menus they use still exist.
    m_collection.reset();
}

RemoteWidget* RemoteMDIImpl::window(int id) const
{
    const auto it = m_plugins.constFind(id);
    return it == m_plugins.constEnd() ? nullptr : it->window.data();
}

QMdiSubWindow* RemoteMDIImpl::subWindow(RemoteWidget* w) const
{
    for (const Plugin& p : m_plugins) {
        if (w && p.window == w)
            return p.sub;
    }
    return nullptr;
}

void RemoteMDIImpl::loadPlugins()
{
    const QString app = QCoreApplication::applicationName();
    QString dir = QStringLiteral("plugins");
    if (m_settings) {
        m_settings->beginGroup(QLatin1Char('/') + app + QLatin1String("/Paths"));
        dir = m_settings->readEntry(QStringLiteral("plugins"), dir);
        m_settings->endGroup();
    }
    m_collection = std::make_unique<RemoteWidgetCollection>(dir);
    const QStringList errors = m_collection->loadErrors();
    for (const QString& e : errors)
        m_dock->log(e);

    const QStringList names = m_collection->names();
    int id = 0;
    for (const QString& name : names) {
        QAction* item = viewMenu->addAction(name);
        connect(item, &QAction::triggered, this, [this, id] { viewPlugin(id); });
        m_viewActions.append(item);
        m_plugins.insert(id, Plugin{name, nullptr, nullptr});
        ZRRemoteClientInfo* info = m_collection->getInfo(name);
        m_iconField->insert(id, info ? info->icon() : QPixmap(), name);
        ++id;
    }
    m_iconField->doItemsLayout();
    if (names.isEmpty()) {
        m_dock->log(tr("No applications found. Check your installation."));
        QAction* none = viewMenu->addAction(tr("No applications"));
        none->setEnabled(false);
        m_viewActions.append(none);
    }
}

void RemoteMDIImpl::viewPlugin(int id)
{
    const auto it = m_plugins.find(id);
    if (it == m_plugins.end())
        return;
    Plugin& p = it.value();
    if (!p.window) {
        RemoteWidget* w = m_collection->newWidget(m_settings, p.name, m_workspace, p.name.toLatin1().constData());
        if (!w) {
            m_dock->log(tr("Cannot open %1").arg(p.name));
            return;
        }
        p.window = w;
        qDebug("New widget created: %p", static_cast<void*>(w));
        connect(w, &RemoteWidget::logMessage, m_dock, &DockLog::log);
        connect(w, &RemoteWidget::connected, this, &RemoteMDIImpl::menuRefresh);
        w->setMenu(actionMenu);
        m_windows.append(w);
        p.sub = m_workspace->addSubWindow(w);
        // Closing only hides: the descriptor and the table keep the window.
        p.sub->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    p.sub->show();
    p.window->show();
    m_workspace->setActiveSubWindow(p.sub);
    p.window->setFocus();
}

bool RemoteMDIImpl::isPluginWindow(QWidget* w) const
{
    if (!w)
        return false;
    for (const QPointer<RemoteWidget>& p : m_windows) {
        if (p == w)
            return true;
    }
    return false;
}

void RemoteMDIImpl::windowActivate(QWidget* w)
{
    if (w == m_active)
        return;
    if (!isPluginWindow(w)) {
        // The icon field or no window: Connect and Disconnect keep serving the active one.
        menuRefresh();
        return;
    }
    auto* next = static_cast<RemoteWidget*>(w);
    disconnect(actionConnectAction, &QAction::triggered, nullptr, nullptr);
    disconnect(actionDisconnectAction, &QAction::triggered, nullptr, nullptr);
    if (m_active)
        m_active->deactivateMenu();
    m_active = next;
    next->activateMenu();
    connect(actionConnectAction, &QAction::triggered, next, &RemoteWidget::connectRemote);
    connect(actionDisconnectAction, &QAction::triggered, next, &RemoteWidget::disconnectRemote);
    connect(actionConnectAction, &QAction::triggered, this, &RemoteMDIImpl::menuRefresh);
    connect(actionDisconnectAction, &QAction::triggered, this, &RemoteMDIImpl::menuRefresh);
    menuRefresh();
}

void RemoteMDIImpl::menuRefresh()
{
    actionConnectAction->setEnabled(false);
    actionDisconnectAction->setEnabled(false);
    if (m_active && isPluginWindow(m_active)) {
        actionConnectAction->setEnabled(!m_active->isConnected());
        actionDisconnectAction->setEnabled(m_active->isConnected());
    }
}

void RemoteMDIImpl::fileExit()
{
    QApplication::quit();
}

void RemoteMDIImpl::helpIndex()
{
    qWarning("RemoteMDIImpl::helpIndex() not yet implemented!");
}

void RemoteMDIImpl::helpContents()
{
    qWarning("RemoteMDIImpl::helpContents() not yet implemented!");
}

void RemoteMDIImpl::helpAbout()
{
    qWarning("RemoteMDIImpl::helpAbout() not yet implemented!");
}

void RemoteMDIImpl::actionConnect()
{
    qWarning("RemoteMDIImpl::actionConnect() not yet implemented!");
}

void RemoteMDIImpl::actionDisconnect()
{
    qWarning("RemoteMDIImpl::actionDisconnect() not yet implemented!");
}

} // namespace Remote
