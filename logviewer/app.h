#pragma once
// The log viewer's start-up: the hidden window, the icon's menu and the icon. Without
// a notification area the window is shown at once, so the program is never unseen.

#include <QObject>

#include <memory>

class QMenu;
class TrayIcon;
class mainFormViewerImpl;

class LogViewerApp : public QObject {
    Q_OBJECT
public:
    explicit LogViewerApp(bool trayAvailable, QObject* parent = nullptr);
    ~LogViewerApp() override;

    mainFormViewerImpl* window() const { return m_window.get(); }
    QMenu* popup() const { return m_popup.get(); }
    TrayIcon* trayIcon() const { return m_tray.get(); }

private:
    std::unique_ptr<mainFormViewerImpl> m_window;
    std::unique_ptr<QMenu> m_popup;
    std::unique_ptr<TrayIcon> m_tray;
};
