// Remote::Process against zrdevsim and against scripted loopback peers.

#include "capturerig.h"
#include "remotetestenv.h"

#include <QTcpServer>
#include <QtTest>
#include <sys/resource.h>

namespace {

// Expected log lines; a trailing "*" matches any rest.
bool logsMatch(const QStringList& got, const QStringList& want)
{
    if (got.size() != want.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QString& w = want[i];
        if (w.endsWith(QLatin1Char('*')) ? !got[i].startsWith(w.chopped(1)) : got[i] != w)
            return false;
    }
    return true;
}

// A socket that records what the receiver writes, to see the order against pushes.
class RecordingSocket : public QTcpSocket {
public:
    QStringList* order = nullptr;

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        if (order)
            order->append(QStringLiteral("write ") + QString::fromLatin1(data, len).trimmed());
        return QTcpSocket::writeData(data, len);
    }
};

// A peer that answers START with a fixed reply and otherwise keeps quiet.
class ScriptedPeer : public QObject {
public:
    explicit ScriptedPeer(QByteArray reply) : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            connect(m_peer, &QIODevice::readyRead, this, [this] {
                if (m_peer->readAll().contains("START\n"))
                    m_peer->write(m_reply);
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    QByteArray m_reply;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

class TestProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void capture_data();
    void capture();
    void stopDuringBlockWaitsForPush();
    void startWhileRunningAndAfterFailure();
    void startOnClosedSocket();
    void overlongReplyLine();
    void nullSocket();
    void resetDropsPartialBlock();
    void idleCaptureUsesNoCpu();

private:
    std::unique_ptr<RemoteTestEnv> m_env;
};

void TestProcess::initTestCase()
{
    m_env = std::make_unique<RemoteTestEnv>();
}

void TestProcess::capture_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("stopWhen"); // "done", "blocks", or "" for no stop
    QTest::addColumn<int>("stopTimeout");
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QList<int>>("states");
    const QString f = QStringLiteral("--fault");
    const QStringList stopped{QStringLiteral("Stopped")};
    const QList<int> normal{1, 2, 4, 2, 0};
    const QList<int> failed{1, 2, -1};
    const QList<int> failedAfterStop{1, 2, 4, 2, -1};
    const QStringList n50{QStringLiteral("--records"), QStringLiteral("50")};
    QTest::newRow("records with START OK") << n50 << "done" << 0 << stopped << normal;
    QTest::newRow("records without START reply")
        << n50 + QStringList{"--start-reply", "none"} << "done" << 0 << stopped << normal;
    QTest::newRow("trickled bytes")
        << QStringList{"--records", "3", "--sizes", "5-8", f, "trickle=1"} << "done" << 0 << stopped << normal;
    QTest::newRow("CR before LF") << n50 + QStringList{f, "crlf"} << "done" << 0 << stopped << normal;
    QTest::newRow("lower-case STOP ok") << n50 + QStringList{f, "lowercase"} << "done" << 0 << stopped << normal;
    QTest::newRow("START refused") << n50 + QStringList{f, "refuse=start"} << "" << 0
                                   << QStringList{"Server error: ERROR busy"} << failed;
    QTest::newRow("STOP refused") << n50 + QStringList{f, "refuse=stop"} << "done" << 0
                                  << QStringList{"Server errorERROR busy"} << failedAfterStop;
    QTest::newRow("garbage lines are skipped")
        << n50 + QStringList{"--block-bytes", "1000", f, "garbage=2"} << "done" << 0
        << QStringList{"Unrecognized reply from server:   skipping", "Unrecognized reply from server: X*",
                       "Unrecognized reply from server: START huh skipping", "Stopped"}
        << normal;
    QTest::newRow("zero count") << n50 + QStringList{"--block-bytes", "1000", f, "zero-count=2"} << "done" << 0
                                << QStringList{"Zero data packet", "Stopped"} << normal;
    for (const char* v : {"70000", "65536", "x12", "-1"}) {
        QTest::addRow("bad count %s", v)
            << n50 + QStringList{"--block-bytes", "1000", f, QStringLiteral("bad-count=2:") + v} << "" << 0
            << QStringList{QStringLiteral("Bad data count from server: ") + v} << failed;
    }
    QTest::newRow("peer closes mid-block")
        << n50 + QStringList{"--block-bytes", "1000", f, "disconnect-mid-block=3"} << "" << 0
        << QStringList{"Connection lost"} << failed;
    QTest::newRow("blocks between STOP and STOP OK")
        << QStringList{"--records", "0", "--rate", "2000", "--block-bytes", "400", f, "after-stop=3"} << "blocks"
        << 0 << stopped << normal;
    QTest::newRow("unanswered STOP") << n50 + QStringList{f, "silent=stop"} << "done" << 300
                                     << QStringList{"No reply to STOP"} << failedAfterStop;
    QTest::newRow("stale bytes discarded before START")
        << n50 + QStringList{f, "stale=XYZ"} << "done" << 0 << stopped << normal;
}

void TestProcess::capture()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stopWhen);
    QFETCH(int, stopTimeout);
    QFETCH(QStringList, logs);
    QFETCH(QList<int>, states);
    CaptureRig rig;
    const QString sent = rig.device.path(QStringLiteral("sent.bin"));
    QVERIFY(rig.open(args + QStringList{QStringLiteral("--sent"), sent}));
    if (stopTimeout > 0)
        rig.process.setStopTimeout(stopTimeout);
    rig.process.start();
    if (stopWhen == QLatin1String("done")) {
        QVERIFY(rig.device.waitForEvent(QStringLiteral("DONE "), 10000));
        QTRY_COMPARE_WITH_TIMEOUT(rig.pushed.size(), rig.device.readFile(QStringLiteral("sent.bin")).size(), 10000);
        rig.process.stop();
    } else if (stopWhen == QLatin1String("blocks")) {
        QTRY_VERIFY(rig.blocks >= 2);
        rig.process.stop();
    }
    QVERIFY(rig.waitForEnd());
    QVERIFY2(logsMatch(rig.logs, logs), qPrintable(rig.logs.join(QLatin1Char('|'))));
    QCOMPARE(rig.compactStates(), states);
    QCOMPARE(rig.pushed, rig.device.readFile(QStringLiteral("sent.bin")));
}

void TestProcess::stopDuringBlockWaitsForPush()
{
    RecordingSocket socket;
    QStringList order;
    socket.order = &order;
    CaptureRig rig(&socket);
    QVERIFY(rig.open({QStringLiteral("--records"), QStringLiteral("20"), QStringLiteral("--fault"),
                      QStringLiteral("trickle=1")}));
    QObject::connect(&rig.process, &Remote::Process::stateChanged, [&] {
        if (rig.process.state() == Remote::Process::ST_DATA && rig.blocks == 0)
            rig.process.stop();
    });
    QObject::connect(&rig.process, &Remote::Process::pushData, [&] { order.append(QStringLiteral("push")); });
    order.clear();
    rig.process.start();
    QVERIFY(rig.waitForEnd(20000));
    QCOMPARE(order, (QStringList{QStringLiteral("write START"), QStringLiteral("push"), QStringLiteral("write STOP")}));
    QCOMPARE(rig.logs, QStringList{QStringLiteral("Stopped")});
}

void TestProcess::startWhileRunningAndAfterFailure()
{
    CaptureRig rig;
    QVERIFY(rig.open({QStringLiteral("--records"), QStringLiteral("0"), QStringLiteral("--rate"),
                      QStringLiteral("1")}));
    rig.process.start();
    QCOMPARE(rig.process.state(), Remote::Process::ST_READING);
    const QList<int> before = rig.states;
    rig.process.start();
    QCOMPARE(rig.states, before);
    rig.process.reset();
    QCOMPARE(rig.process.state(), Remote::Process::ST_STOPPED);

    CaptureRig refused;
    QVERIFY(refused.open({QStringLiteral("--fault"), QStringLiteral("refuse=start")}));
    refused.process.start();
    QVERIFY(refused.waitForEnd());
    QCOMPARE(refused.process.state(), Remote::Process::ST_FAILED);
    refused.process.start();
    QCOMPARE(refused.states.mid(refused.states.size() - 2), (QList<int>{1, 2}));
    QVERIFY(refused.waitForEnd());
    QCOMPARE(refused.logs, QStringList(2, QStringLiteral("Server error: ERROR busy")));
}

void TestProcess::startOnClosedSocket()
{
    QTcpSocket socket;
    CaptureRig rig(&socket);
    rig.process.start();
    QCOMPARE(rig.logs, QStringList{QStringLiteral("Sending request network error")});
    QCOMPARE(rig.states, (QList<int>{1, -1}));
}

void TestProcess::overlongReplyLine()
{
    ScriptedPeer peer(QByteArray(2000, 'A'));
    QTcpSocket socket;
    CaptureRig rig(&socket);
    socket.connectToHost(QHostAddress::LocalHost, peer.port());
    QVERIFY(socket.waitForConnected(3000));
    rig.process.start();
    QVERIFY(rig.waitForEnd());
    QCOMPARE(rig.logs, QStringList{QStringLiteral("Reply line too long")});
    QCOMPARE(rig.process.state(), Remote::Process::ST_FAILED);
}

void TestProcess::nullSocket()
{
    Remote::Process p(nullptr);
    QSignalSpy log(&p, &Remote::Process::log);
    QCOMPARE(p.state(), Remote::Process::ST_FAILED);
    QVERIFY(log.wait(1000));
    QCOMPARE(log.first().first().toString(), QStringLiteral("No network connection established"));
    p.start();
    QCOMPARE(p.state(), Remote::Process::ST_FAILED);
}

void TestProcess::resetDropsPartialBlock()
{
    ScriptedPeer peer("DATA 100\n" + QByteArray(40, 'b'));
    QTcpSocket socket;
    CaptureRig rig(&socket);
    socket.connectToHost(QHostAddress::LocalHost, peer.port());
    QVERIFY(socket.waitForConnected(3000));
    rig.process.start();
    QTRY_COMPARE(rig.process.state(), Remote::Process::ST_DATA);
    QTest::qWait(50);
    rig.process.reset();
    QCOMPARE(rig.process.state(), Remote::Process::ST_STOPPED);
    QCOMPARE(rig.blocks, 0);
    QCOMPARE(rig.logs, QStringList());
}

void TestProcess::idleCaptureUsesNoCpu()
{
    ScriptedPeer peer("START OK\n");
    QTcpSocket socket;
    CaptureRig rig(&socket);
    socket.connectToHost(QHostAddress::LocalHost, peer.port());
    QVERIFY(socket.waitForConnected(3000));
    rig.process.start();
    QTest::qWait(50);
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1000);
    const double used = (cpuSeconds() - before) / (double(wall.elapsed()) / 1000.0);
    QCOMPARE(rig.process.state(), Remote::Process::ST_READING);
    QVERIFY2(used < 0.25, qPrintable(QString::number(used)));
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
