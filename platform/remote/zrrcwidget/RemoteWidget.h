#pragma once
// Base of every plug-in window of the remote client. The host calls the five
// slots, reads isConnected() and listens to logMessage() and connected().

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace Remote {

class Settings;

class RemoteWidget : public QWidget {
    Q_OBJECT
public:
    RemoteWidget(Settings* settings, QWidget* parent = nullptr, const char* name = nullptr);

    bool isConnected() const { return m_connected; }
    QMenu* menu() const { return m_menu; }

public slots:
    virtual void connectRemote();
    virtual void disconnectRemote();
    virtual void setMenu(QMenu* menu);
    virtual void activateMenu();
    virtual void deactivateMenu();

signals:
    void logMessage(const QString& text);
    void connected();

protected:
    // Stores the flag and always emits connected().
    void setConnected(bool connected);

    Settings* m_settings;
    QPointer<QMenu> m_menu;

private:
    bool m_connected = false;
};

} // namespace Remote
