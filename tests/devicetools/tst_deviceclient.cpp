// zrproc's HTTP exchanges against zrdevsim, and against a raw server for replies
// zrdevsim does not make.

#include "devicerig.h"

#include <DeviceFiles.h>
#include <ProcData.h>
#include <ProcInfo.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

QStringList g_messages;

void collectMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// Answers every connection with one canned reply once the request head is in.
class RawServer : public QObject {
public:
    explicit RawServer(QByteArray reply)
        : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                connect(s, &QIODevice::readyRead, s, [this, s] {
                    m_head += s->readAll();
                    if (m_head.contains("\r\n\r\n") && !m_answered) {
                        m_answered = true;
                        s->write(m_reply);
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/cgi-bin/proc.cgi").arg(m_server.serverPort()); }
    int connections = 0;

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QByteArray m_head;
    bool m_answered = false;
};

const QString TxPath = QStringLiteral("/proc/zr/pcm/txconfig");

} // namespace

class TestDeviceClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keyringNoneHoldsThePasswordForTheRun();
    void readsTheFiveFiles();
    void writesEachTable();
    void readFailureKeepsTheTable();
    void storedPasswordAsksNothing();
    void onePromptForABatchAndKeptAfterSuccess();
    void wrongPasswordIsForgottenAndBatchStops();
    void cancelledPromptSendsNothing();
    void passwordNeverInMessages();
    void missingUserFailsSignedRequests();
    void deviceFailures_data();
    void deviceFailures();
    void silentDeviceCostsOneTimeoutPerBatch();
    void redirectIsNotFollowed();
    void rawReplies_data();
    void rawReplies();
    void outsideListSendsNothing();
    void secondCallWhileWaitingFails();
    void modeSwitchChangesInfo();
};

void TestDeviceClient::initTestCase()
{
    // A proxy that would swallow every request: the exchanges must not use it.
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("HTTP_PROXY", "http://127.0.0.1:9");
}

void TestDeviceClient::init()
{
    qputenv("ZR_DEVICE_TIMEOUT_MS", "8000");
}

// First, while the default password store is still the one of ZR_KEYRING=none.
void TestDeviceClient::keyringNoneHoldsThePasswordForTheRun()
{
    DeviceRig rig(false, false);
    QCOMPARE(qgetenv("ZR_KEYRING"), QByteArray("none"));
    QVERIFY(rig.start());
    rig.passwords << QStringLiteral("secret");
    ProcData d;
    QVERIFY(d.readData(TxPath));
    QVERIFY2(d.writeAllData(TxPath), qPrintable(d.errorString()));
    QVERIFY2(d.writeAllData(TxPath), qPrintable(d.errorString()));
    QCOMPARE(rig.prompts.size(), 1);
    QCOMPARE(rig.requests().filter(QStringLiteral("POST")).size(), 2);
}

void TestDeviceClient::readsTheFiveFiles()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    const QStringList files = {"pcm/config", "pcm/txconfig", "pcm/liconfig", "hdlc/config", "info"};
    for (const QString& f : files) {
        QByteArray bytes;
        QString why;
        QVERIFY2(ZrProc::readDeviceFile(QStringLiteral("/proc/zr/") + f, &bytes, &why), qPrintable(why));
        QCOMPARE(bytes, rig.device.readDeviceFile(f));
    }
    QCOMPARE(rig.requests().size(), 5);
    QCOMPARE(rig.requests().first(), QStringLiteral("GET /cgi-bin/proc.cgi?path=/proc/zr/pcm/config 200"));
}

void TestDeviceClient::writesEachTable()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    for (const QString& path : ZrProc::tablePaths()) {
        ProcData d;
        QVERIFY2(d.readData(path), qPrintable(d.errorString()));
        d.setValue(QStringLiteral("EN"), 0, 0); // a key outside the file's set is refused
        d = ProcData();
        QVERIFY(d.readData(path));
        const QString first = [&] {
            for (const char* k : {"MF", "EN", "EQEN"})
                if (d.hasKey(QLatin1String(k)))
                    return QString::fromLatin1(k);
            return QString();
        }();
        QVERIFY(!first.isEmpty());
        d.setValue(first, 3, 42);
        QVERIFY2(d.writeAllData(path), qPrintable(d.errorString()));
        const QString file = path.mid(9);
        const QByteArray written = rig.device.readDeviceFile(file);
        QString why;
        const std::optional<ZrProc::Table> t = ZrProc::parseTable(written, path, &why);
        QVERIFY(t);
        QCOMPARE(ZrProc::formatTable(*t), written);
        ProcData back;
        QVERIFY(back.readData(path));
        QCOMPARE(back.getValue(first, 3), 42L);
    }
}

void TestDeviceClient::readFailureKeepsTheTable()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    ProcData d;
    QVERIFY(d.readData(TxPath));
    rig.device.writeFile(QStringLiteral("procroot/pcm/txconfig"), "EN 1 1\n");
    QVERIFY(!d.readData(TxPath));
    QCOMPARE(d.errorString(), QStringLiteral("/proc/zr/pcm/txconfig line 1: 2 values, expected 4"));
    QCOMPARE(d.getValue(QStringLiteral("EN"), 2), 1L);
}

void TestDeviceClient::storedPasswordAsksNothing()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    ProcData d;
    QVERIFY(d.readData(TxPath));
    d.setValue(QStringLiteral("EN"), 1, 1);
    QVERIFY2(d.writeAllData(TxPath), qPrintable(d.errorString()));
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/txconfig")), QByteArray("EN 1 1 1 1\n"));
    QCOMPARE(rig.prompts, QStringList());
    QCOMPARE(rig.keyring.calls, QStringList{QStringLiteral("read ") + rig.passwordKey()});
}

void TestDeviceClient::onePromptForABatchAndKeptAfterSuccess()
{
    DeviceRig rig(false);
    QVERIFY(rig.start());
    rig.passwords << QStringLiteral("secret");
    {
        ZrProc::Batch batch;
        for (const QString& path : {QStringLiteral("/proc/zr/pcm/txconfig"), QStringLiteral("/proc/zr/hdlc/config")}) {
            ProcData d;
            QVERIFY(d.readData(path));
            QVERIFY2(d.writeAllData(path), qPrintable(d.errorString()));
        }
    }
    QCOMPARE(rig.prompts, QStringList{QStringLiteral("password Device password|Password for op on 127.0.0.1:")});
    QCOMPARE(rig.keyring.passwords.value(rig.passwordKey()), QStringLiteral("secret"));
    QCOMPARE(rig.keyring.calls.count(QStringLiteral("write ") + rig.passwordKey()), 1);
}

void TestDeviceClient::wrongPasswordIsForgottenAndBatchStops()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    rig.keyring.passwords.insert(rig.passwordKey(), QStringLiteral("wrong"));
    ZrProc::setPasswordStore(std::make_unique<FakePasswordStore>(&rig.keyring));
    ProcData d;
    QVERIFY(d.readData(TxPath));
    const QByteArray before = rig.device.readDeviceFile(QStringLiteral("pcm/txconfig"));
    {
        ZrProc::Batch batch;
        QVERIFY(!d.writeAllData(TxPath));
        QCOMPARE(d.errorString(), QStringLiteral("device refused the login: bad credentials"));
        QVERIFY(!d.writeAllData(TxPath));
        QCOMPARE(d.errorString(), QStringLiteral("device refused the login: bad credentials"));
    }
    QVERIFY(!rig.keyring.passwords.contains(rig.passwordKey()));
    QVERIFY(rig.keyring.calls.contains(QStringLiteral("remove ") + rig.passwordKey()));
    QCOMPARE(rig.requests().filter(QStringLiteral("POST")).size(), 1);
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("pcm/txconfig")), before);
    // Outside the batch the next write asks again.
    rig.passwords << QStringLiteral("secret");
    QVERIFY2(d.writeAllData(TxPath), qPrintable(d.errorString()));
    QCOMPARE(rig.prompts.size(), 1);
}

void TestDeviceClient::cancelledPromptSendsNothing()
{
    DeviceRig rig(false);
    QVERIFY(rig.start());
    ProcData d;
    d.setValue(QStringLiteral("EN"), 0, 1);
    QVERIFY(!d.writeAllData(TxPath));
    QCOMPARE(d.errorString(), QStringLiteral("no password given"));
    QString why;
    QVERIFY(!ZrProc::switchFpgaMode(QStringLiteral("jitt"), &why));
    QCOMPARE(why, QStringLiteral("no password given"));
    QCOMPARE(rig.requests(), QStringList());
    QCOMPARE(rig.prompts.size(), 2);
}

void TestDeviceClient::passwordNeverInMessages()
{
    DeviceRig rig(false);
    QVERIFY(rig.start());
    g_messages.clear();
    const QtMessageHandler old = qInstallMessageHandler(collectMessages);
    rig.passwords << QStringLiteral("wrongpass1") << QStringLiteral("secret");
    ProcData d;
    d.readData(TxPath);
    d.writeAllData(TxPath);
    d.writeAllData(TxPath);
    QString why;
    ZrProc::switchFpgaMode(QStringLiteral("hdlc"), &why);
    qInstallMessageHandler(old);
    for (const QString& m : std::as_const(g_messages)) {
        QVERIFY2(!m.contains(QStringLiteral("wrongpass1")) && !m.contains(QStringLiteral("secret")), qPrintable(m));
    }
    QCOMPARE(rig.device.readDeviceFile(QStringLiteral("info")).contains("FPGA_TYPE hdlc"), true);
}

void TestDeviceClient::missingUserFailsSignedRequests()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    DeviceRig::setAddress(rig.device.procUrl(), QString());
    ProcData d;
    QVERIFY(d.readData(TxPath)); // reads need no user
    QVERIFY(!d.writeAllData(TxPath));
    QCOMPARE(d.errorString(),
             QStringLiteral("device user not configured (store libzrprocremote, group host, entry user)"));
    DeviceRig::setAddress(rig.device.procUrl(), QStringLiteral("o p"));
    QVERIFY(!d.writeAllData(TxPath));
    QVERIFY(d.errorString().startsWith(QStringLiteral("invalid device user")));
    QCOMPARE(rig.requests().filter(QStringLiteral("POST")), QStringList());
}

void TestDeviceClient::deviceFailures_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<QString>("error"); // empty: success; a trailing '*' matches a prefix
    QTest::newRow("status 500") << QStringList{"proc-get:status=500"} << false
                                << "device answered 500 Internal Server Error: fault";
    QTest::newRow("removed file") << QStringList() << true << "device answered 404 Not Found: no such device file";
    QTest::newRow("closed unanswered") << QStringList{"any:close"} << false << "cannot reach device: *";
    QTest::newRow("delayed 100 ms") << QStringList{"proc-get:delay=100"} << false << "";
}

void TestDeviceClient::deviceFailures()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, removeFile);
    QFETCH(QString, error);
    DeviceRig rig;
    QVERIFY(rig.start(faults));
    if (removeFile)
        QVERIFY(QFile::remove(rig.device.procRoot() + QStringLiteral("/pcm/txconfig")));
    ProcData d;
    const bool ok = d.readData(TxPath);
    QCOMPARE(ok, error.isEmpty());
    if (error.endsWith(QLatin1Char('*')))
        QVERIFY2(d.errorString().startsWith(error.chopped(1)), qPrintable(d.errorString()));
    else
        QCOMPARE(d.errorString(), error);
}

void TestDeviceClient::silentDeviceCostsOneTimeoutPerBatch()
{
    qputenv("ZR_DEVICE_TIMEOUT_MS", "300");
    DeviceRig rig;
    QVERIFY(rig.start({"any:silent"}));
    {
        ZrProc::Batch batch;
        for (int i = 0; i < 3; ++i) {
            ProcData d;
            QVERIFY(!d.readData(TxPath));
            QCOMPARE(d.errorString(), QStringLiteral("device did not answer within 300 ms"));
        }
    }
    QCOMPARE(rig.requests(), QStringList{"GET /cgi-bin/proc.cgi?path=/proc/zr/pcm/txconfig silent"});
}

void TestDeviceClient::redirectIsNotFollowed()
{
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    const QString target = QStringLiteral("http://127.0.0.1:%1/cgi-bin/proc.cgi?path=/proc/zr/info").arg(other.serverPort());
    DeviceRig rig;
    QVERIFY(rig.start({"any:redirect=" + target}));
    ProcInfo info;
    QVERIFY(!info.readData(ZrProc::infoPath()));
    QCOMPARE(info.errorString(), QStringLiteral("device answered with a redirect to %1; not followed").arg(target));
    QTest::qWait(100);
    QVERIFY(!other.hasPendingConnections());
}

void TestDeviceClient::rawReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    const QByteArray big(70 * 1024, 'x');
    QTest::newRow("70 KiB with a length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(big.size())
                                                       + "\r\nConnection: close\r\n\r\n" + big)
                                          << "reply too large";
    QTest::newRow("70 KiB without a length")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big) << "reply too large";
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                           "5\r\nEN 1 \r\n6\r\n0 1 1\n\r\n0\r\n\r\n")
                             << "";
}

void TestDeviceClient::rawReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    RemoteTestEnv env;
    RawServer raw(reply);
    DeviceRig::setAddress(raw.url());
    ProcData d;
    QCOMPARE(d.readData(TxPath), error.isEmpty());
    QCOMPARE(d.errorString(), error);
    if (error.isEmpty())
        QCOMPARE(d.getValue(QStringLiteral("EN"), 3), 1L);
}

void TestDeviceClient::outsideListSendsNothing()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    QByteArray bytes;
    QString why;
    QVERIFY(!ZrProc::readDeviceFile(QStringLiteral("/etc/passwd"), &bytes, &why));
    QCOMPARE(why, QStringLiteral("not a device file: /etc/passwd"));
    QVERIFY(!ZrProc::writeDeviceTable(ZrProc::infoPath(), "X 1 2 3 4\n", &why));
    QCOMPARE(why, QStringLiteral("not a device file: /proc/zr/info"));
    QVERIFY(!ZrProc::switchFpgaMode(QStringLiteral("hdlc&x=1"), &why));
    QCOMPARE(why, QStringLiteral("not an FPGA mode: hdlc&x=1"));
    QVERIFY(ZrProc::readDeviceFile(ZrProc::infoPath(), &bytes, &why));
    QCOMPARE(rig.requests(), QStringList{"GET /cgi-bin/proc.cgi?path=/proc/zr/info 200"});
}

void TestDeviceClient::secondCallWhileWaitingFails()
{
    DeviceRig rig;
    QVERIFY(rig.start({"proc-get:delay=600"}));
    QString inner;
    bool innerRan = false;
    QTimer::singleShot(100, [&] {
        QByteArray b;
        innerRan = true;
        QVERIFY(ZrProc::requestRunning());
        ZrProc::readDeviceFile(ZrProc::infoPath(), &b, &inner);
    });
    QByteArray bytes;
    QString why;
    QVERIFY2(ZrProc::readDeviceFile(ZrProc::infoPath(), &bytes, &why), qPrintable(why));
    QVERIFY(innerRan);
    QCOMPARE(inner, QStringLiteral("device request already running"));
    QVERIFY(!ZrProc::requestRunning());
}

void TestDeviceClient::modeSwitchChangesInfo()
{
    DeviceRig rig;
    QVERIFY(rig.start());
    QString why;
    QVERIFY2(ZrProc::switchFpgaMode(QStringLiteral("jitt"), &why), qPrintable(why));
    QCOMPARE(rig.requests().last(), QStringLiteral("GET /cgi-bin/fpgacfg.cgi?mode=jitt 200"));
    ProcInfo info;
    QVERIFY(info.readData(ZrProc::infoPath()));
    QCOMPARE(info.getFpgaType(), QStringLiteral("jitt"));
    QCOMPARE(info.getDrvVer(), QStringLiteral("3.4.2"));
}

QTEST_GUILESS_MAIN(TestDeviceClient)
#include "tst_deviceclient.moc"
