#pragma once
// The remote client's main window: an MDI host for the remote plug-ins of its
// plug-ins directory. View and the icon field open a plug-in's window; Action's
// Connect and Disconnect go to the active plug-in window; every plug-in's
// messages reach the log dock.

#include "remotemdi.h"

#include <RemoteWidget.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <memory>

class DockLog;
class IconField;
class QMdiArea;
class QMdiSubWindow;
class WindowSettings;

namespace Remote {

class RemoteWidgetCollection;
class Settings;

class RemoteMDIImpl : public RemoteMDI {
    Q_OBJECT
public:
    static constexpr int DockHeight = 90;

    RemoteMDIImpl(Settings* settings, QWidget* parent = nullptr, const char* name = nullptr,
                  Qt::WindowFlags f = {});
    ~RemoteMDIImpl() override;

    QMdiArea* workspace() const { return m_workspace; }
    DockLog* dockLog() const { return m_dock; }
    IconField* iconField() const { return m_iconField; }
    RemoteWidget* active() const { return m_active; }
    // View items of the plug-ins, in load order.
    QList<QAction*> viewActions() const { return m_viewActions; }
    // The plug-in window of a View item id, null until first use.
    RemoteWidget* window(int id) const;
    QMdiSubWindow* subWindow(RemoteWidget* w) const;

public slots:
    void actionConnect() override;
    void actionDisconnect() override;
    void fileExit() override;
    void helpIndex() override;
    void helpContents() override;
    void helpAbout() override;
    void windowActivate(QWidget* w);
    void menuRefresh();
    void viewPlugin(int id);

protected:
    void timerEvent(QTimerEvent*) override {}

private:
    struct Plugin {
        QString name;
        QPointer<RemoteWidget> window;
        QMdiSubWindow* sub = nullptr;
    };

    void loadPlugins();
    bool isPluginWindow(QWidget* w) const;

    Settings* m_settings;
    QMdiArea* m_workspace = nullptr;
    DockLog* m_dock = nullptr;
    std::unique_ptr<RemoteWidgetCollection> m_collection;
    QMap<int, Plugin> m_plugins;
    QList<QPointer<RemoteWidget>> m_windows;
    QPointer<RemoteWidget> m_active;
    IconField* m_iconField = nullptr;
    QList<QAction*> m_viewActions;
};

} // namespace Remote
