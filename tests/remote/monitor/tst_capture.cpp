// Capture end to end: RCLogin, Process and TraceWriter on one socket against
// zrdevsim. The trace is read by CBData and by `tracegen dump` and both are
// compared with the device's record of what it sent.

#include "capturerig.h"
#include "records.h"
#include "remotetestenv.h"

#include <tracewriter.h>

#include <QtTest>

class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void capture_data();
    void capture();
    void killedWhileBlocksFlow();
    void overlongRecordDropsRestOfBlock();

private:
    std::unique_ptr<RemoteTestEnv> m_env;
};

void TestCapture::initTestCase()
{
    m_env = std::make_unique<RemoteTestEnv>();
}

void TestCapture::capture_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<unsigned>("traceSize");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("suffixOnly");
    const QString f = QStringLiteral("--fault");
    const QStringList n5000{QStringLiteral("--records"), QStringLiteral("5000"), QStringLiteral("--seed"),
                            QStringLiteral("7")};
    QTest::newRow("5000 records into a large trace") << n5000 << (8u << 20) << true << false;
    QTest::newRow("5000 records into 64 KiB keep the newest") << n5000 << 65536u << true << true;
    QTest::newRow("peer closes mid-block")
        << n5000 + QStringList{f, "disconnect-mid-block=4"} << (8u << 20) << false << false;
    QTest::newRow("bad data count") << n5000 + QStringList{f, "bad-count=4:70000"} << (8u << 20) << false << false;
    QTest::newRow("block cut inside a header")
        << n5000 + QStringList{f, "truncated-block=4"} << (8u << 20) << true << false;
}

void TestCapture::capture()
{
    QFETCH(QStringList, args);
    QFETCH(unsigned, traceSize);
    QFETCH(bool, stop);
    QFETCH(bool, suffixOnly);
    CaptureRig rig;
    const QString sentFile = rig.device.path(QStringLiteral("sent.bin"));
    const QString trace = m_env->path() + QStringLiteral("/capture.dat");
    QFile::remove(trace);
    TraceWriter writer;
    QVERIFY(writer.open(trace, traceSize));
    QObject::connect(&rig.process, &Remote::Process::pushData, &writer, &TraceWriter::write);
    QVERIFY(rig.open(args + QStringList{QStringLiteral("--sent"), sentFile}));
    rig.process.start();
    if (stop) {
        QVERIFY(rig.device.waitForEvent(QStringLiteral("DONE "), 20000));
        // A cut block carries the cut record's first bytes beyond what was sent whole.
        QTRY_VERIFY_WITH_TIMEOUT(rig.pushed.size() >= QFileInfo(sentFile).size(), 20000);
        rig.process.stop();
    }
    QVERIFY(rig.waitForEnd(20000));
    QVERIFY(writer.close());

    const QList<QByteArray> sent = testrec::split(rig.device.readFile(QStringLiteral("sent.bin")));
    QVERIFY(!sent.isEmpty());
    const QList<QByteArray> walked = testrec::walk(trace);
    QList<QByteArray> dumped;
    QVERIFY(testrec::dump(trace, &dumped));
    QCOMPARE(dumped.size(), walked.size());
    QVERIFY(dumped == walked);
    if (suffixOnly) {
        QVERIFY(walked.size() > 100 && walked.size() < sent.size());
        QVERIFY(walked == sent.mid(sent.size() - walked.size()));
    } else {
        QCOMPARE(walked.size(), sent.size());
        QVERIFY(walked == sent);
    }
}

void TestCapture::killedWhileBlocksFlow()
{
    DeviceFixture dev;
    const QString sentFile = dev.path(QStringLiteral("sent.bin"));
    QVERIFY(dev.start({QStringLiteral("--records"), QStringLiteral("0"), QStringLiteral("--rate"),
                       QStringLiteral("20000"), QStringLiteral("--block-bytes"), QStringLiteral("2000"),
                       QStringLiteral("--sent"), sentFile}));
    const QString trace = m_env->path() + QStringLiteral("/killed.dat");
    QProcess cli;
    cli.start(QStringLiteral(ZR_CAPTURE_CLI_PATH),
              {QString::number(dev.port()), trace, QString::number(256 * 1024)});
    QVERIFY(cli.waitForStarted(5000));
    cli.write("secret\n");
    QVERIFY(cli.waitForReadyRead(5000));
    QCOMPARE(cli.readLine(), QByteArray("CAPTURING\n"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(sentFile).size() > 300 * 1000, 20000);
    cli.kill();
    QVERIFY(cli.waitForFinished(5000));
    QCOMPARE(cli.exitStatus(), QProcess::CrashExit);
    dev.stop();

    const QList<QByteArray> sent = testrec::split(dev.readFile(QStringLiteral("sent.bin")));
    const QList<QByteArray> walked = testrec::walk(trace);
    QList<QByteArray> dumped;
    QVERIFY(testrec::dump(trace, &dumped));
    QVERIFY(dumped == walked);
    QVERIFY(!walked.isEmpty());
    const qsizetype first = sent.indexOf(walked.first());
    QVERIFY(first >= 0);
    QVERIFY(sent.mid(first, walked.size()) == walked);
}

// A record longer than 300 bytes costs the rest of its block, said once in the capture
// log; the blocks after it are written.
void TestCapture::overlongRecordDropsRestOfBlock()
{
    CaptureRig rig;
    QList<QByteArray> blocks;
    QObject::connect(&rig.process, &Remote::Process::pushData, [&blocks](void* data, qint64 len) {
        blocks.append(QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(len)));
    });
    const QString trace = m_env->path() + QStringLiteral("/long.dat");
    QFile::remove(trace);
    TraceWriter writer;
    QSignalSpy logged(&writer, &TraceWriter::logMessage);
    QVERIFY(writer.open(trace, 8u << 20));
    QObject::connect(&rig.process, &Remote::Process::pushData, &writer, &TraceWriter::write);
    QVERIFY(rig.open({QStringLiteral("--records"), QStringLiteral("400"), QStringLiteral("--block-bytes"),
                      QStringLiteral("4000"), QStringLiteral("--fault"), QStringLiteral("long-record=3")}));
    rig.process.start();
    QVERIFY(rig.device.waitForEvent(QStringLiteral("DONE "), 20000));
    QTRY_VERIFY_WITH_TIMEOUT(testrec::split(rig.pushed).size() == 400, 20000);
    rig.process.stop();
    QVERIFY(rig.waitForEnd(20000));
    QVERIFY(writer.close());

    QVERIFY(blocks.size() > 3);
    QList<QByteArray> expected;
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const QList<QByteArray> records = testrec::split(blocks[b]);
        expected += b == 2 ? records.mid(0, 1) : records;
        if (b == 2)
            QCOMPARE(records.at(1).size(), 312);
    }
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.at(0).at(0).toString(),
             QStringLiteral("Block 3: record 2 longer than 300 bytes, %1 records dropped")
                 .arg(testrec::split(blocks[2]).size() - 1));
    QList<QByteArray> dumped;
    QVERIFY(testrec::dump(trace, &dumped));
    QCOMPARE(dumped.size(), expected.size());
    QVERIFY(dumped == expected);
}

QTEST_GUILESS_MAIN(TestCapture)
#include "tst_capture.moc"
