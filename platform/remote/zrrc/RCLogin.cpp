#include "RCLogin.h"

#include "ConfigDialogImpl.h"

#include <QMessageAuthenticationCode>

namespace {

constexpr int NonceDigits = 32;

bool isHexNonce(const QByteArray& s)
{
    if (s.size() != NonceDigits)
        return false;
    for (char c : s) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

QString printableReason(const QByteArray& raw)
{
    QString out;
    for (char c : raw) {
        if (out.size() >= RCLogin::MaxReasonChars)
            break;
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u <= 0x7e) ? QChar(u) : QChar(u'?');
    }
    return out;
}

} // namespace

RCLogin::RCLogin(QTcpSocket* socket, QObject* parent, const char* name)
    : QObject(parent)
    , m_socket(socket)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RCLogin::onTimeout);
}

QByteArray RCLogin::mac(const QByteArray& nonce, const QString& passwd)
{
    return QMessageAuthenticationCode::hash(nonce, passwd.toUtf8(), QCryptographicHash::Sha256).toHex();
}

void RCLogin::login(const QString& user, const QString& passwd)
{
    if (m_step != Step::Idle)
        return;
    m_user = user;
    m_passwd = passwd;
    m_step = Step::Greeting;
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        QTimer::singleShot(0, this, [this] { finish(tr("Login failed: connection closed")); });
        return;
    }
    if (!Remote::ConfigDialogImpl::isValidUser(user)) {
        QTimer::singleShot(0, this, [this] { finish(tr("Login failed: bad user name")); });
        return;
    }
    connect(m_socket, &QIODevice::readyRead, this, &RCLogin::onReadyRead, Qt::UniqueConnection);
    connect(m_socket, &QAbstractSocket::disconnected, this, &RCLogin::onDisconnected,
            Qt::UniqueConnection);
    m_timer.start(m_timeoutMs);
    // A greeting that arrived before the call is taken too, once the caller has returned.
    QTimer::singleShot(0, this, &RCLogin::onReadyRead);
}

bool RCLogin::takeLine(QByteArray* line, bool* tooLong)
{
    *tooLong = false;
    if (!m_socket->canReadLine()) {
        *tooLong = m_socket->bytesAvailable() > MaxLineBytes;
        return false;
    }
    char buf[MaxLineBytes + 2];
    const qint64 n = m_socket->readLine(buf, sizeof buf);
    if (n <= 0)
        return false;
    QByteArray got(buf, static_cast<qsizetype>(n));
    if (!got.endsWith('\n')) {
        *tooLong = true;
        return false;
    }
    got.chop(1);
    if (got.endsWith('\r'))
        got.chop(1);
    *line = got;
    return true;
}

void RCLogin::onReadyRead()
{
    while (m_step != Step::Idle && m_socket) {
        QByteArray line;
        bool tooLong = false;
        if (!takeLine(&line, &tooLong)) {
            if (tooLong)
                finish(m_step == Step::Greeting ? tr("Login failed: bad greeting")
                                                : tr("Login failed: unexpected reply"));
            return;
        }
        if (m_step == Step::Greeting)
            handleGreeting(line);
        else
            handleReply(line);
    }
}

void RCLogin::handleGreeting(const QByteArray& line)
{
    static const QByteArray hello("HELLO ");
    if (!line.startsWith(hello) || !isHexNonce(line.mid(hello.size()))) {
        finish(tr("Login failed: bad greeting"));
        return;
    }
    const QByteArray request = "LOGIN " + m_user.toLatin1() + ' ' + mac(line.mid(hello.size()), m_passwd)
        + '\n';
    if (m_socket->write(request) != request.size()) {
        finish(tr("Login failed: connection closed"));
        return;
    }
    m_socket->flush();
    m_step = Step::Reply;
}

void RCLogin::handleReply(const QByteArray& line)
{
    static const QByteArray refused("LOGIN ERROR");
    if (line == "LOGIN OK") {
        finish(QString());
        return;
    }
    if (line == refused || line.startsWith(refused + ' ')) {
        finish(tr("Login failed: %1").arg(printableReason(line.mid(refused.size() + 1))));
        return;
    }
    finish(tr("Login failed: unexpected reply"));
}

void RCLogin::onDisconnected()
{
    // A reply that came with the close still counts.
    onReadyRead();
    if (m_step != Step::Idle)
        finish(tr("Login failed: connection closed"));
}

void RCLogin::onTimeout()
{
    if (m_step != Step::Idle)
        finish(tr("Login timed out"));
}

void RCLogin::finish(const QString& failure)
{
    if (m_step == Step::Idle)
        return;
    m_step = Step::Idle;
    m_timer.stop();
    m_passwd.clear();
    if (m_socket) {
        disconnect(m_socket, &QIODevice::readyRead, this, &RCLogin::onReadyRead);
        disconnect(m_socket, &QAbstractSocket::disconnected, this, &RCLogin::onDisconnected);
    }
    if (failure.isEmpty())
        emit loggedIn();
    else
        emit error(failure);
}
