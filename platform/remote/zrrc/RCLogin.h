#pragma once
// Challenge-response login on a connected socket:
//   device: "HELLO <32 hex digits>"   client: "LOGIN <user> <hmac-sha256 hex>"
//   device: "LOGIN OK" or "LOGIN ERROR <reason>"
// Driven by readyRead; it never reads past the device's reply and never closes
// the socket. Exactly one of loggedIn() or error() ends each login.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

class RCLogin : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr int MaxLineBytes = 256;
    static constexpr int MaxReasonChars = 200;

    explicit RCLogin(QTcpSocket* socket, QObject* parent = nullptr, const char* name = nullptr);

    void login(const QString& user, const QString& passwd);
    void setTimeout(int ms) { m_timeoutMs = ms; }
    bool isRunning() const { return m_step != Step::Idle; }

    // Lower-case hex HMAC-SHA256 of the nonce text, keyed with the password's UTF-8 bytes.
    static QByteArray mac(const QByteArray& nonce, const QString& passwd);

signals:
    void loggedIn();
    void error(const QString& text);

private slots:
    void onReadyRead();
    void onDisconnected();
    void onTimeout();

private:
    enum class Step { Idle, Greeting, Reply };

    // One complete line without its LF (and CR), or nothing yet; sets tooLong.
    bool takeLine(QByteArray* line, bool* tooLong);
    void handleGreeting(const QByteArray& line);
    void handleReply(const QByteArray& line);
    void finish(const QString& failure);

    QPointer<QTcpSocket> m_socket;
    QTimer m_timer;
    int m_timeoutMs = DefaultTimeoutMs;
    Step m_step = Step::Idle;
    QString m_user;
    QString m_passwd;
};
