// The remote monitor's descriptor and window against zrdevsim: connection and
// login, cleanup, Start/Stop into a trace file, the exchange lock-out and the
// host menu.

#include "monwidgetrig.h"
#include "records.h"
#include "remotetestenv.h"
#include "scriptedprompt.h"

#include <editconfig.h>
#include <filechoose.h>
#include <moninfo.h>

#include <QMenu>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class TestMonWidget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void descriptor();
    void connectSequence();
    void passwordAsked();
    void wrongPassword();
    void refusedPort();
    void connectTimesOut();
    void socketErrors_data();
    void socketErrors();
    void sessionEnds_data();
    void sessionEnds();
    void startChecks_data();
    void startChecks();
    void startShowsZeroAndStop();
    void overlongRecordInTheLog();
    void blocksInFlightAfterStop();
    void restartAfterRefusedStart();
    void restartAfterFailedCapture();
    void captureAndExchangeExclusive();
    void hostMenu();
    void optionsDialog();
    void look();

private:
    RemoteTestEnv m_env;
    QStringList m_prompts;
    QList<bool> m_answers;
};

void TestMonWidget::initTestCase()
{
    ScriptedPrompt::install(&m_prompts, &m_answers);
}

void TestMonWidget::init()
{
    m_prompts.clear();
    m_answers.clear();
}

void TestMonWidget::descriptor()
{
    Remote::ZRRemoteClientInfo* info = remote_iface_function();
    QCOMPARE(remote_iface_function(), info);
    QCOMPARE(info->name(), QStringLiteral("Data analyzer"));
    QCOMPARE(info->icon().size(), QSize(32, 32));
    QCOMPARE(info->translator(QString()), static_cast<QTranslator*>(nullptr));

    Remote::Settings settings(QCoreApplication::applicationName());
    QWidget parent;
    Remote::RemoteWidget* first = info->newWidget(&settings, &parent, "mon");
    QVERIFY(first);
    QCOMPARE(info->newWidget(nullptr, nullptr, "other"), first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Data analyzer"));
    QVERIFY(!first->findChild<MonWidget*>()->isEnabled());
    delete first;
    Remote::RemoteWidget* second = info->newWidget(&settings, &parent, "mon");
    QVERIFY(second);
    QCOMPARE(info->newWidget(&settings, &parent, "mon"), second);
}

void TestMonWidget::connectSequence()
{
    MonRig rig;
    QVERIFY(!rig.form()->isEnabled());
    QVERIFY(rig.connectAndLogin({}));
    QCOMPARE(rig.logs, (QStringList{"Looking up host 127.0.0.1", "Host 127.0.0.1 found, connecting...",
                                    "Connected logging in...", "Logged in"}));
    QVERIFY(rig.window.isConnected());
    QVERIFY(rig.form()->isEnabled());
    QVERIFY(rig.form()->startStop->isEnabled());
    QVERIFY(rig.form()->editFilterSettings->isEnabled());
    for (const QString& l : std::as_const(rig.logs))
        QVERIFY(!l.contains(QStringLiteral("secret")));
}

void TestMonWidget::passwordAsked()
{
    MonRig rig;
    QVERIFY(rig.device.start({}));
    answerDialog(rig.window.configDialog(), "127.0.0.1", rig.device.port(), "op", "secret", false);
    rig.window.connectRemote();
    QCOMPARE(rig.logs, QStringList{"Cancelled"});
    QCOMPARE(rig.window.socket()->state(), QAbstractSocket::UnconnectedState);

    answerDialog(rig.window.configDialog(), "127.0.0.1", rig.device.port(), "op", "secret");
    rig.window.connectRemote();
    QVERIFY(rig.waitForLog("Logged in"));
}

void TestMonWidget::wrongPassword()
{
    MonRig rig;
    QVERIFY(rig.startDevice({}, "wrong"));
    rig.window.connectRemote();
    QVERIFY(rig.waitForLog("Connection closed"));
    QCOMPARE(rig.logs.mid(3), (QStringList{"Login failed: bad credentials", "Connection closed"}));
    QVERIFY(!rig.window.isConnected());
    QVERIFY(!rig.form()->isEnabled());
    QCOMPARE(rig.window.socket()->state(), QAbstractSocket::UnconnectedState);
}

void TestMonWidget::refusedPort()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    MonRig rig;
    answerDialog(rig.window.configDialog(), "127.0.0.1", port, "op", "secret");
    rig.window.optionsPressed();
    rig.window.connectRemote();
    QVERIFY(rig.waitForLog("Connection refused"));
    QCOMPARE(rig.logs.last(), QStringLiteral("Connection refused"));
    QCOMPARE(rig.window.socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!rig.window.isConnected());
    // Connect works again afterwards.
    rig.logs.clear();
    rig.window.connectRemote();
    QVERIFY(rig.waitForLog("Connection refused"));
}

// A loopback listener that never accepts, with its queue filled, so that a further
// connect stays unanswered.
class SilentListener {
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 0);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        for (auto& f : m_fillers) {
            f.connectToHost(QHostAddress::LocalHost, port);
            f.waitForConnected(300);
        }
    }
    ~SilentListener() { ::close(m_fd); }
    quint16 port = 0;

private:
    int m_fd = -1;
    QTcpSocket m_fillers[3];
};

void TestMonWidget::connectTimesOut()
{
    SilentListener silent;
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, silent.port);
    if (probe.waitForConnected(300))
        QSKIP("this kernel answers connects beyond a full listen queue");
    probe.abort();

    MonRig rig;
    rig.window.setConnectTimeout(300);
    answerDialog(rig.window.configDialog(), "127.0.0.1", silent.port, "op", "secret");
    rig.window.optionsPressed();
    rig.window.connectRemote();
    QVERIFY(rig.waitForLog("Connection timed out", 3000));
    QCOMPARE(rig.logs.last(), QStringLiteral("Connection timed out"));
    QCOMPARE(rig.window.socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!rig.window.isConnected());
    QVERIFY(!rig.form()->isEnabled());
}

void TestMonWidget::socketErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError) << "Connection refused";
    QTest::newRow("host not found") << int(QAbstractSocket::HostNotFoundError) << "Host not found";
    QTest::newRow("peer close is no error") << int(QAbstractSocket::RemoteHostClosedError) << QString();
    QTest::newRow("network") << int(QAbstractSocket::NetworkError) << "Error reading from network";
    QTest::newRow("timeout") << int(QAbstractSocket::SocketTimeoutError) << "Error reading from network";
    QTest::newRow("access") << int(QAbstractSocket::SocketAccessError) << "Unknown network error";
    QTest::newRow("unknown") << int(QAbstractSocket::UnknownSocketError) << "Unknown network error";
}

void TestMonWidget::socketErrors()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(Remote::MonWidgetImpl::socketErrorText(static_cast<QAbstractSocket::SocketError>(error)), text);
}

void TestMonWidget::sessionEnds_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("disconnect");
    QTest::addColumn<QString>("last");
    QTest::newRow("peer closes after login") << QStringList{"close-after-login"} << false
                                             << "Connection closed by remote host";
    QTest::newRow("Disconnect mid-capture") << QStringList() << true << "Connection closed";
}

void TestMonWidget::sessionEnds()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, disconnect);
    QFETCH(QString, last);

    MonRig rig;
    QStringList args{"--records", "0", "--rate", "5000", "--sent", rig.device.path("sent")};
    for (const QString& f : std::as_const(faults))
        args << "--fault" << f;
    QVERIFY(rig.startDevice(args));
    const QString trace = m_env.path() + QStringLiteral("/session.dat");
    rig.form()->fileChoose->line().setText(trace);
    rig.form()->fileSize->setText(QStringLiteral("1000000"));
    rig.window.connectRemote();
    if (disconnect) {
        QVERIFY(rig.waitForLog("Logged in"));
        rig.form()->startStop->click();
        QTRY_VERIFY(rig.window.traceWriter()->count() > 20);
        rig.window.disconnectRemote();
    }
    QVERIFY(rig.waitForLog(last));
    QCOMPARE(rig.logs.last(), last);
    QCOMPARE(rig.receiverState(), Remote::Process::ST_STOPPED);
    QVERIFY(!rig.window.traceWriter()->isOpened());
    QVERIFY(!rig.window.isConnected());
    QVERIFY(!rig.form()->startStop->isEnabled());
    QVERIFY(!rig.form()->editFilterSettings->isEnabled());
    QCOMPARE(rig.form()->startStop->text(), QStringLiteral("Start"));
    if (disconnect) {
        const QList<QByteArray> walked = testrec::walk(trace);
        QCOMPARE(static_cast<unsigned long>(walked.size()), rig.window.traceWriter()->count());
        QList<QByteArray> dumped;
        QVERIFY(testrec::dump(trace, &dumped));
        QVERIFY(dumped == walked);
    }
    // Connect can start a new session.
    rig.logs.clear();
    rig.window.connectRemote();
    QVERIFY(rig.waitForLog("Connected logging in..."));
}

void TestMonWidget::startChecks_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("opened");
    QTest::newRow("existing file, OK") << true << QList<bool>{true} << "4096" << QStringList() << true;
    QTest::newRow("existing file, Cancel") << true << QList<bool>{false} << "4096" << QStringList{"Cancelled"} << false;
    QTest::newRow("size not a number") << false << QList<bool>() << "abc" << QStringList{"Wrong size stated"} << false;
    QTest::newRow("size below the minimum")
        << false << QList<bool>() << "100"
        << QStringList{"cannot open file %P", "%E"} << false;
}

void TestMonWidget::startChecks()
{
    QFETCH(bool, exists);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, size);
    QFETCH(QStringList, expected);
    QFETCH(bool, opened);

    MonRig rig;
    QVERIFY(rig.connectAndLogin({"--records", "10"}));
    const QString trace = m_env.path() + QStringLiteral("/start.dat");
    QFile::remove(trace);
    if (exists) {
        QFile f(trace);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    m_answers = answers;
    rig.form()->fileChoose->line().setText(trace);
    rig.form()->fileSize->setText(size);
    rig.logs.clear();
    rig.form()->startStop->click();
    QCOMPARE(m_prompts, exists ? QStringList{"question Overwrite file|This will overwrite file\n" + trace}
                               : QStringList());
    // %E: the writer's own reason.
    const QString reason = rig.window.traceWriter()->lastError();
    for (QString& l : expected) {
        if (l == QLatin1String("%E")) {
            QVERIFY(!reason.isEmpty());
            l = reason;
        }
        l.replace(QLatin1String("%P"), trace);
    }
    QCOMPARE(rig.logs, expected);
    QCOMPARE(rig.window.traceWriter()->isOpened() || rig.receiverState() != Remote::Process::ST_STOPPED, opened);
    if (!opened) {
        QCOMPARE(rig.form()->startStop->text(), QStringLiteral("Start"));
        QCOMPARE(rig.receiverState(), Remote::Process::ST_STOPPED);
    }
}

void TestMonWidget::startShowsZeroAndStop()
{
    MonRig rig;
    QVERIFY(rig.connectAndLogin({"--records", "0", "--rate", "200"}));
    rig.form()->fileChoose->line().setText(m_env.path() + QStringLiteral("/zero.dat"));
    rig.form()->fileSize->setText(QStringLiteral("100000"));
    rig.form()->startStop->click();
    QCOMPARE(rig.form()->progressLine->text(), QStringLiteral("0 packets"));
    QCOMPARE(rig.form()->startStop->text(), QStringLiteral("Stop"));
    QVERIFY(rig.window.traceWriter()->isOpened());
    rig.form()->startStop->click();
    QVERIFY(rig.waitForLog("Stopped"));
    QVERIFY(!rig.window.traceWriter()->isOpened());
    QCOMPARE(rig.form()->startStop->text(), QStringLiteral("Start"));
}

void TestMonWidget::overlongRecordInTheLog()
{
    MonRig rig;
    QVERIFY(rig.connectAndLogin({"--records", "300", "--block-bytes", "4000", "--fault", "long-record=2"}));
    rig.form()->fileChoose->line().setText(m_env.path() + QStringLiteral("/long.dat"));
    rig.form()->fileSize->setText(QStringLiteral("1000000"));
    rig.form()->startStop->click();
    QTRY_VERIFY(rig.logs.filter(QStringLiteral("Block ")).size() == 1);
    const QString line = rig.logs.filter(QStringLiteral("Block ")).first();
    QVERIFY2(line.startsWith(QStringLiteral("Block 2: record 2 longer than 300 bytes, ")), qPrintable(line));
    QVERIFY(line.endsWith(QStringLiteral(" records dropped")));
    // The capture goes on with the next blocks.
    QTRY_VERIFY(rig.window.traceWriter()->count() > 200);
    rig.form()->startStop->click();
    QVERIFY(rig.waitForLog("Stopped"));
    QCOMPARE(rig.logs.filter(QStringLiteral("Block ")).size(), 1);
}

void TestMonWidget::blocksInFlightAfterStop()
{
    MonRig rig;
    QVERIFY(rig.connectAndLogin({"--records", "0", "--block-bytes", "2000", "--rate", "2000", "--fault",
                                 "after-stop=3", "--sent", rig.device.path("sent")}));
    const QString trace = m_env.path() + QStringLiteral("/inflight.dat");
    rig.form()->fileChoose->line().setText(trace);
    rig.form()->fileSize->setText(QStringLiteral("4000000"));
    rig.form()->startStop->click();
    QTRY_VERIFY(rig.window.traceWriter()->count() > 10);
    rig.form()->startStop->click();
    // The writer stays open for the blocks still in flight.
    QVERIFY(rig.window.traceWriter()->isOpened());
    QVERIFY(rig.waitForLog("Stopped"));
    QVERIFY(rig.device.waitForEvent("STOP "));
    QVERIFY(!rig.window.traceWriter()->isOpened());
    QVERIFY(testrec::walk(trace) == testrec::split(rig.device.readFile("sent")));
}

void TestMonWidget::restartAfterRefusedStart()
{
    MonRig rig;
    QVERIFY(rig.connectAndLogin({"--records", "50", "--fault", "refuse=start", "--sent", rig.device.path("sent")}));
    const QString trace = m_env.path() + QStringLiteral("/refused.dat");
    QFile::remove(trace);
    rig.form()->fileChoose->line().setText(trace);
    rig.form()->fileSize->setText(QStringLiteral("100000"));
    rig.form()->startStop->click();
    QVERIFY(rig.waitForLog("Server error: ERROR busy"));
    QTRY_COMPARE(rig.receiverState(), Remote::Process::ST_FAILED);
    QVERIFY(!rig.window.traceWriter()->isOpened());
    QCOMPARE(rig.form()->startStop->text(), QStringLiteral("Start"));
}

void TestMonWidget::restartAfterFailedCapture()
{
    // Every capture fails at block 3 with a bad count; blocks 1 and 2 are stored.
    MonRig rig;
    QVERIFY(rig.connectAndLogin({"--records", "0", "--block-bytes", "1000", "--fault", "bad-count=3:abc", "--sent",
                                 rig.device.path("sent")}));
    const QString trace = m_env.path() + QStringLiteral("/restart.dat");
    QFile::remove(trace);
    rig.form()->fileChoose->line().setText(trace);
    rig.form()->fileSize->setText(QStringLiteral("100000"));
    for (int run = 0; run < 2; ++run) {
        rig.logs.clear();
        rig.form()->startStop->click();
        QVERIFY(rig.waitForLog("Bad data count from server: abc"));
        QTRY_COMPARE(rig.receiverState(), Remote::Process::ST_FAILED);
        QVERIFY(!rig.window.traceWriter()->isOpened());
    }
    const QList<QByteArray> sent = testrec::split(rig.device.readFile("sent"));
    const QList<QByteArray> walked = testrec::walk(trace);
    QVERIFY(!walked.isEmpty());
    QCOMPARE(walked.size() * 2, sent.size());
    QVERIFY(walked == sent.mid(walked.size()));
}

void TestMonWidget::captureAndExchangeExclusive()
{
    MonRig rig;
    QVERIFY(rig.connectAndLogin({"--records", "0", "--rate", "200", "--fault", "silent=get"}));
    rig.form()->editFilterSettings->click();
    QCOMPARE(rig.window.editConfig()->state(), Remote::EditConfig::EC_GET);
    QVERIFY(!rig.form()->startStop->isEnabled());
    QVERIFY(rig.form()->editFilterSettings->isEnabled());
    QVERIFY(rig.waitForLog("Timed out waiting for the device", 5000));
    QVERIFY(rig.form()->startStop->isEnabled());

    rig.form()->fileChoose->line().setText(m_env.path() + QStringLiteral("/excl.dat"));
    rig.form()->fileSize->setText(QStringLiteral("100000"));
    rig.form()->startStop->click();
    QVERIFY(!rig.form()->editFilterSettings->isEnabled());
    rig.window.editFilterSettingsClicked();
    QCOMPARE(rig.window.editConfig()->state(), Remote::EditConfig::EC_FAILED);
    rig.form()->startStop->click();
    QVERIFY(rig.waitForLog("Stopped"));
    QVERIFY(rig.form()->editFilterSettings->isEnabled());
}

void TestMonWidget::hostMenu()
{
    MonRig rig;
    QMenu first;
    QMenu second;
    rig.window.setMenu(&first);
    QCOMPARE(first.actions().size(), 1);
    QCOMPARE(first.actions().first()->text(), QStringLiteral("Options"));
    QAction* options = rig.window.optionsAction();
    rig.window.setMenu(&first);
    QCOMPARE(first.actions().size(), 1);
    QCOMPARE(rig.window.optionsAction(), options);
    rig.window.setMenu(&second);
    QCOMPARE(first.actions().size(), 0);
    QCOMPARE(second.actions().size(), 1);
    rig.window.deactivateMenu();
    QCOMPARE(second.actions().size(), 0);
    rig.window.activateMenu();
    rig.window.activateMenu();
    QCOMPARE(second.actions().size(), 1);
}

void TestMonWidget::optionsDialog()
{
    MonRig rig;
    QMenu menu;
    rig.window.setMenu(&menu);
    answerDialog(rig.window.configDialog(), "127.0.0.1", 4999, "root", "hunter2");
    menu.actions().first()->trigger();
    QCOMPARE(rig.window.configDialog()->port(), static_cast<unsigned short>(4999));
    QCOMPARE(rig.window.configDialog()->user(), QStringLiteral("root"));
    QVERIFY(rig.window.configDialog()->hasPassword());
    QVERIFY(!rig.window.configDialog()->isVisible());
}

void TestMonWidget::look()
{
    MonRig rig;
    QVERIFY(rig.form()->width() >= MonWidget::MinWidth);
    QVERIFY(rig.form()->height() >= MonWidget::MinHeight);
    rig.window.show();
    const QString out = QDir::currentPath() + QStringLiteral("/look-monwidget.png");
    QVERIFY(rig.window.grab().save(out));
    qInfo("window picture: %s", qPrintable(out));
}

QTEST_MAIN(TestMonWidget)
#include "tst_monwidget.moc"
