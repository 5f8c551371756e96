// Each device tool as a process, offscreen, against zrdevsim: it reads the device,
// keeps running, and ends cleanly on SIGTERM.

#include <Config.h>
#include <devicefixture.h>
#include <remotetestenv.h>

#include <QtTest>

// Points a real tool process at the simulated device through the user configuration, then judges
// it from outside by the device's event log and the process's exit state.
class TestToolSmoke : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
};

void TestToolSmoke::runs_data()
{
    QTest::addColumn<QString>("program");
    // The last file the tool fetches at start; seeing it answered means the earlier reads are over
    // too.
    QTest::addColumn<QString>("lastRead");
    QTest::newRow("zrpcm") << "zrpcm" << "/proc/zr/pcm/liconfig";
    QTest::newRow("zrhdlc") << "zrhdlc" << "/proc/zr/hdlc/config";
    QTest::newRow("zrdeviceinfo") << "zrdeviceinfo" << "/proc/zr/info";
}

void TestToolSmoke::runs()
{
    QFETCH(QString, program);
    QFETCH(QString, lastRead);
    RemoteTestEnv env;
    DeviceFixture device;
    QVERIFY(device.startHttp());
    {
        // The inner scope closes the store before the tool starts, because the child process finds
        // the device address through this file.
        Config store(QStringLiteral("libzrprocremote"), Config::User);
        store.setGroup(QStringLiteral("host"));
        store.writeEntry(QStringLiteral("hostname"), device.procUrl());
        store.writeEntry(QStringLiteral("user"), QStringLiteral("op"));
        QVERIFY(store.sync());
    }
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(ZR_BIN_DIR "/") + program, {});
    QVERIFY(tool.waitForStarted(5000));
    QVERIFY(device.waitForEvent(QStringLiteral("HTTP GET /cgi-bin/proc.cgi?path=") + lastRead + QStringLiteral(" 200"),
                                20000));
    // A tool that quits or crashes right after its reads would fail here.
    QCOMPARE(tool.state(), QProcess::Running);
    tool.terminate();
    QVERIFY(tool.waitForFinished(10000));
    // An unhandled SIGTERM would be reported as CrashExit, so the tool must catch it and leave its
    // event loop with code 0.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestToolSmoke)
#include "tst_toolsmoke.moc"
