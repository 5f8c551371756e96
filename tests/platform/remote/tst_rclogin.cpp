// RCLogin against the simulated device over loopback TCP.

#include "devicefixture.h"
#include "remotetestenv.h"

#include <RCLogin.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void captureMessages(QtMsgType type, const QMessageLogContext& ctx, const QString& text)
{
    g_messages.append(text);
    if (g_previous)
        g_previous(type, ctx, text);
}

struct LoginOutcome {
    int emitted = 0;
    QString error; // empty after loggedIn()
};

// Logs in on an already connected socket and waits for the end.
LoginOutcome runLogin(RCLogin& login, const QString& user, const QString& pw, int waitMs = 7000)
{
    QSignalSpy ok(&login, &RCLogin::loggedIn);
    QSignalSpy err(&login, &RCLogin::error);
    login.login(user, pw);
    QDeadlineTimer deadline(waitMs);
    while (ok.count() + err.count() == 0 && !deadline.hasExpired())
        QTest::qWait(10);
    QTest::qWait(50); // a second signal would show up here
    LoginOutcome out;
    out.emitted = static_cast<int>(ok.count() + err.count());
    if (!err.isEmpty())
        out.error = err.first().first().toString();
    return out;
}

bool connectTo(QTcpSocket& s, quint16 port)
{
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(3000);
}

} // namespace

class TestRCLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void againstDevice_data();
    void againstDevice();
    void closeDuringLogin();
    void loginWhileRunningIsIgnored();
    void vectorOnTheWire();
    void bytesAfterReplyStayInSocket();
    void reusableOnNewConnection();
    void secretsNeverLogged();
    void macOfVector_data();
    void macOfVector();

private:
    std::unique_ptr<RemoteTestEnv> m_env;
};

void TestRCLogin::initTestCase()
{
    m_env = std::make_unique<RemoteTestEnv>();
}

// The vectors were computed once apart from this code, with
//   python3 -c 'import hmac, hashlib; print(hmac.new(PASSWORD.encode("utf-8"),
//       b"00112233445566778899aabbccddeeff", hashlib.sha256).hexdigest())'
// and checked with
//   printf %s 00112233445566778899aabbccddeeff | openssl dgst -sha256 -hmac PASSWORD
void TestRCLogin::macOfVector_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("ASCII") << QStringLiteral("secret")
                           << QByteArray("024a4cd795dbf64e3f8aee57d9fd5ff8958313b1fcc718b16eaa8e51e2a6ec4a");
    // "Pässwörd€": the key is its UTF-8 bytes 50 c3 a4 73 73 77 c3 b6 72 64 e2 82 ac.
    QTest::newRow("non-ASCII, UTF-8 key") << QString::fromUtf8("P\xc3\xa4ssw\xc3\xb6rd\xe2\x82\xac")
                                          << QByteArray("01286429f108d50ca7a68491dc963cdeb9b46aeb650908679365ea3478c43a4b");
}

void TestRCLogin::macOfVector()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, mac);
    QCOMPARE(RCLogin::mac("00112233445566778899aabbccddeeff", password), mac);
}

void TestRCLogin::againstDevice_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("error");
    const QStringList none;
    auto fault = [](const QString& f) { return QStringList{QStringLiteral("--fault"), f}; };
    const QString refused = QStringLiteral("Login failed: bad credentials");
    const QString badGreeting = QStringLiteral("Login failed: bad greeting");
    QTest::newRow("good credentials") << none << "op" << "secret" << 5000 << "";
    QTest::newRow("wrong password") << none << "op" << "nope" << 5000 << refused;
    QTest::newRow("unknown user") << none << "ghost" << "secret" << 5000 << refused;
    QTest::newRow("device refuses") << fault("refuse=login") << "op" << "secret" << 5000 << refused;
    QTest::newRow("silent device times out")
        << fault("silent=login") << "op" << "secret" << 300 << "Login timed out";
    QTest::newRow("greeting without nonce") << fault("greeting=HELLO") << "op" << "secret" << 5000 << badGreeting;
    QTest::newRow("greeting with 31 hex digits")
        << fault("greeting=HELLO " + QString(31, QLatin1Char('a'))) << "op" << "secret" << 5000 << badGreeting;
    QTest::newRow("greeting not hex")
        << fault("greeting=HELLO " + QString(32, QLatin1Char('g'))) << "op" << "secret" << 5000 << badGreeting;
    QTest::newRow("300-byte greeting")
        << fault("greeting=" + QString(300, QLatin1Char('H'))) << "op" << "secret" << 5000 << badGreeting;
    QTest::newRow("CR before LF") << fault("crlf") << "op" << "secret" << 5000 << "";
    QTest::newRow("bad user name is refused before sending")
        << none << "o p" << "secret" << 5000 << "Login failed: bad user name";
}

void TestRCLogin::againstDevice()
{
    QFETCH(QStringList, args);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, timeout);
    QFETCH(QString, error);
    DeviceFixture dev;
    QVERIFY(dev.start(args));
    QTcpSocket s;
    QVERIFY(connectTo(s, dev.port()));
    RCLogin login(&s);
    login.setTimeout(timeout);
    const LoginOutcome out = runLogin(login, user, password);
    QCOMPARE(out.emitted, 1);
    QCOMPARE(out.error, error);
    QVERIFY(!login.isRunning());
}

void TestRCLogin::closeDuringLogin()
{
    // A peer that greets, then hangs up without a reply.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        peer->write("HELLO 00112233445566778899aabbccddeeff\n");
        QObject::connect(peer, &QIODevice::readyRead, peer, [peer] { peer->disconnectFromHost(); });
    });
    QTcpSocket s;
    QVERIFY(connectTo(s, server.serverPort()));
    RCLogin login(&s);
    const LoginOutcome out = runLogin(login, QStringLiteral("op"), QStringLiteral("secret"));
    QCOMPARE(out.emitted, 1);
    QCOMPARE(out.error, QStringLiteral("Login failed: connection closed"));
}

void TestRCLogin::loginWhileRunningIsIgnored()
{
    DeviceFixture dev;
    QVERIFY(dev.start({QStringLiteral("--fault"), QStringLiteral("silent=login")}));
    QTcpSocket s;
    QVERIFY(connectTo(s, dev.port()));
    RCLogin login(&s);
    login.setTimeout(300);
    QSignalSpy err(&login, &RCLogin::error);
    login.login(QStringLiteral("op"), QStringLiteral("secret"));
    login.login(QStringLiteral("root"), QStringLiteral("hunter2"));
    QVERIFY(err.wait(3000));
    QTest::qWait(400);
    QCOMPARE(err.count(), 1);
    QCOMPARE(err.first().first().toString(), QStringLiteral("Login timed out"));
}

void TestRCLogin::vectorOnTheWire()
{
    DeviceFixture dev;
    QVERIFY(dev.start({QStringLiteral("--nonce"), QStringLiteral("00112233445566778899aabbccddeeff"),
                       QStringLiteral("--rx-log"), dev.path(QStringLiteral("rx.log"))}));
    QTcpSocket s;
    QVERIFY(connectTo(s, dev.port()));
    RCLogin login(&s);
    QCOMPARE(runLogin(login, QStringLiteral("op"), QStringLiteral("secret")).error, QString());
    QCOMPARE(dev.readFile(QStringLiteral("rx.log")),
             QByteArray("LOGIN op 024a4cd795dbf64e3f8aee57d9fd5ff8958313b1fcc718b16eaa8e51e2a6ec4a\n"));
}

void TestRCLogin::bytesAfterReplyStayInSocket()
{
    DeviceFixture dev;
    QVERIFY(dev.start({QStringLiteral("--fault"), QStringLiteral("stale=XYZ")}));
    QTcpSocket s;
    QVERIFY(connectTo(s, dev.port()));
    RCLogin login(&s);
    QCOMPARE(runLogin(login, QStringLiteral("op"), QStringLiteral("secret")).error, QString());
    QTRY_COMPARE(s.bytesAvailable(), qint64(3));
    QCOMPARE(s.readAll(), QByteArray("XYZ"));
    QCOMPARE(s.state(), QAbstractSocket::ConnectedState);
}

void TestRCLogin::reusableOnNewConnection()
{
    DeviceFixture dev;
    QVERIFY(dev.start({}));
    QTcpSocket s;
    RCLogin login(&s);
    QVERIFY(connectTo(s, dev.port()));
    QCOMPARE(runLogin(login, QStringLiteral("op"), QStringLiteral("nope")).error,
             QStringLiteral("Login failed: bad credentials"));
    QTRY_COMPARE(s.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(dev.waitForEvent(QStringLiteral("CLOSED")));
    QVERIFY(connectTo(s, dev.port()));
    const LoginOutcome out = runLogin(login, QStringLiteral("op"), QStringLiteral("secret"));
    QCOMPARE(out.emitted, 1);
    QCOMPARE(out.error, QString());
    QVERIFY(dev.waitForEvent(QStringLiteral("LOGIN OK op")));
}

void TestRCLogin::secretsNeverLogged()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    g_messages.clear();
    g_previous = qInstallMessageHandler(captureMessages);
    const QString password = QStringLiteral("pw-4711-unique");
    const QByteArray nonce("00112233445566778899aabbccddeeff");
    DeviceFixture dev;
    dev.writeFile(QStringLiteral("logins"), "op " + password.toUtf8() + "\n");
    QVERIFY(dev.start({QStringLiteral("--nonce"), QString::fromLatin1(nonce)}));
    QTcpSocket s;
    QVERIFY(connectTo(s, dev.port()));
    RCLogin login(&s);
    QCOMPARE(runLogin(login, QStringLiteral("op"), password).error, QString());
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
    const QString mac = QString::fromLatin1(RCLogin::mac(nonce, password));
    for (const QString& m : std::as_const(g_messages)) {
        QVERIFY2(!m.contains(password), qPrintable(m));
        QVERIFY2(!m.contains(mac), qPrintable(m));
    }
}

QTEST_GUILESS_MAIN(TestRCLogin)
#include "tst_rclogin.moc"
