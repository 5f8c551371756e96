#pragma once
// The remote monitor's window: connects and logs in to the device, captures into
// a trace file and runs the filter configuration exchange. Capture and exchange
// share the one connection and never run at the same time.

#include <RemoteWidget.h>

#include <QAbstractSocket>
#include <QPointer>
#include <QTimer>

class MonWidget;
class QAction;
class QTcpSocket;
class RCLogin;
class TraceWriter;

namespace Remote {

class ConfigDialogImpl;
class EditConfig;
class Process;
class Settings;

class MonWidgetImpl : public RemoteWidget {
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 10000;

    MonWidgetImpl(Settings* settings, QWidget* parent = nullptr, const char* name = nullptr);
    ~MonWidgetImpl() override;

    static QString name();
    // The log text of a socket error; null for a peer close, which is no error.
    static QString socketErrorText(QAbstractSocket::SocketError error);

    MonWidget* form() const { return m_form; }
    QTcpSocket* socket() const { return m_socket; }
    ConfigDialogImpl* configDialog() const { return m_dialog; }
    EditConfig* editConfig() const { return m_editConfig; }
    Process* dataRecv() const { return m_dataRecv; }
    TraceWriter* traceWriter() const { return m_writer; }
    QAction* optionsAction() const { return m_options; }
    void setConnectTimeout(int ms) { m_connectTimer.setInterval(ms); }

public slots:
    void connectRemote() override;
    void disconnectRemote() override;
    void setMenu(QMenu* menu) override;
    void activateMenu() override;
    void deactivateMenu() override;
    void optionsPressed();
    void sockHostFound();
    void sockConnected();
    void sockError(QAbstractSocket::SocketError error);
    void ifaceError(const QString& text);
    void ifaceLoggedIn();
    void editFilterSettingsClicked();
    void startStopClicked();
    void refreshButtons();
    void dataRecvStateChanged();
    void packetsWritten(unsigned long count);

protected:
    void readSettings();
    void writeSettings();
    bool readyStart();

private:
    // One end of a session for Disconnect, peer close, socket error and failed login.
    void cleanup(bool peerClosed);
    void closeWriter();
    void connectTimedOut();

    QTcpSocket* m_socket = nullptr;
    ConfigDialogImpl* m_dialog = nullptr;
    RCLogin* m_login = nullptr;
    EditConfig* m_editConfig = nullptr;
    Process* m_dataRecv = nullptr;
    TraceWriter* m_writer = nullptr;
    MonWidget* m_form = nullptr;
    QPointer<QAction> m_options;
    QTimer m_connectTimer;
    bool m_session = false; // from connectRemote until cleanup
    bool m_reached = false; // the socket got connected in this session
    QString m_host;
};

} // namespace Remote
