// Self-check of the simulated device over raw loopback sockets.

#include "RCLogin.h"
#include "devicefixture.h"

#include <QTcpSocket>
#include <QtTest>

namespace {

QByteArray readLineFrom(QTcpSocket& s, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!s.canReadLine() && !deadline.hasExpired()) {
        if (!s.waitForReadyRead(50) && s.state() != QAbstractSocket::ConnectedState && !s.canReadLine())
            break;
    }
    return s.canReadLine() ? s.readLine() : QByteArray();
}

bool waitClosed(QTcpSocket& s, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (s.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        s.waitForReadyRead(50);
    return s.state() == QAbstractSocket::UnconnectedState;
}

// Connects and logs in as op/secret; returns the greeting's nonce.
QByteArray loginRaw(QTcpSocket& s, quint16 port, const QByteArray& password = "secret")
{
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000))
        return {};
    const QByteArray hello = readLineFrom(s).trimmed();
    const QByteArray nonce = hello.mid(6);
    s.write("LOGIN op " + RCLogin::mac(nonce, QString::fromLatin1(password)) + "\n");
    s.flush();
    return nonce;
}

} // namespace

class TestZrDevSim : public QObject {
    Q_OBJECT
private slots:
    void acceptsGoodMacAndRefusesWrongOne();
    void closesSecondConnection();
    void refusesSetOverOneMebibyte();
    void listenOnlyOnLoopback_data();
    void listenOnlyOnLoopback();
    void servesConfigurationExchange();
};

void TestZrDevSim::acceptsGoodMacAndRefusesWrongOne()
{
    DeviceFixture dev;
    QVERIFY(dev.start({}));
    {
        QTcpSocket s;
        loginRaw(s, dev.port());
        QCOMPARE(readLineFrom(s), QByteArray("LOGIN OK\n"));
        s.disconnectFromHost();
        QVERIFY(dev.waitForEvent(QStringLiteral("CLOSED")));
    }
    QTcpSocket s;
    loginRaw(s, dev.port(), "wrong");
    QCOMPARE(readLineFrom(s), QByteArray("LOGIN ERROR bad credentials\n"));
    QVERIFY(waitClosed(s));
    QVERIFY(dev.events().contains(QStringLiteral("LOGIN OK op")));
    QVERIFY(dev.waitForEvent(QStringLiteral("LOGIN ERROR")));
}

void TestZrDevSim::closesSecondConnection()
{
    DeviceFixture dev;
    QVERIFY(dev.start({}));
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, dev.port());
    QVERIFY(first.waitForConnected(3000));
    QVERIFY(readLineFrom(first).startsWith("HELLO "));
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, dev.port());
    QVERIFY(waitClosed(second));
    QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
}

void TestZrDevSim::refusesSetOverOneMebibyte()
{
    DeviceFixture dev;
    QVERIFY(dev.start({QStringLiteral("--set-out"), dev.path(QStringLiteral("out.conf"))}));
    QTcpSocket s;
    loginRaw(s, dev.port());
    QCOMPARE(readLineFrom(s), QByteArray("LOGIN OK\n"));
    s.write("SET 1048577\n");
    QCOMPARE(readLineFrom(s), QByteArray("ERROR!\n"));
    QVERIFY(waitClosed(s));
    QVERIFY(dev.waitForEvent(QStringLiteral("SET 1048577 ERROR")));
    QVERIFY(!QFile::exists(dev.path(QStringLiteral("out.conf"))));
}

void TestZrDevSim::listenOnlyOnLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::newRow("any address is refused") << QStringLiteral("0.0.0.0") << 2;
    QTest::newRow("a LAN address is refused") << QStringLiteral("192.168.1.1") << 2;
}

void TestZrDevSim::listenOnlyOnLoopback()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    DeviceFixture dev;
    QProcess p;
    p.start(DeviceFixture::program(),
            {QStringLiteral("--listen"), address, QStringLiteral("--port"), QStringLiteral("0"),
             QStringLiteral("--login-file"), dev.path(QStringLiteral("logins"))});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), status);
    QVERIFY(!p.readAllStandardOutput().contains("LISTENING"));
}

void TestZrDevSim::servesConfigurationExchange()
{
    DeviceFixture dev;
    const QString config = dev.writeFile(QStringLiteral("in.conf"), "[main]\nx=1\n");
    QVERIFY(dev.start({QStringLiteral("--config"), config, QStringLiteral("--set-out"),
                       dev.path(QStringLiteral("out.conf"))}));
    QTcpSocket s;
    loginRaw(s, dev.port());
    QCOMPARE(readLineFrom(s), QByteArray("LOGIN OK\n"));
    s.write("GET\n");
    QCOMPARE(readLineFrom(s), QByteArray("FILE 11\n"));
    QCOMPARE(readLineFrom(s), QByteArray("[main]\n"));
    QCOMPARE(readLineFrom(s), QByteArray("x=1\n"));
    QCOMPARE(readLineFrom(s), QByteArray("GET OK\n"));
    s.write("SET 4\nab\ncd");
    QCOMPARE(readLineFrom(s), QByteArray("SET OK\n"));
    QCOMPARE(dev.readFile(QStringLiteral("out.conf")), QByteArray("ab\nc"));
    QVERIFY(dev.waitForEvent(QStringLiteral("SET 4 OK")));
}

QTEST_GUILESS_MAIN(TestZrDevSim)
#include "tst_zrdevsim.moc"
