// The filter configuration exchange against zrdevsim and a scripted device, with
// the fake editor as the filter setup program.

#include "exchangerig.h"
#include "remotetestenv.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fixture(const QString& name)
{
    return name.isEmpty() ? QByteArray() : readAll(QStringLiteral(ZR_EXCHANGE_DATA "/") + name);
}

QByteArray edited(const QByteArray& in, const QString& mode)
{
    if (mode == QLatin1String("append"))
        return in + "edited-by-fake-editor\n";
    if (mode == QLatin1String("append-high")) {
        QByteArray out = in;
        for (int i = 0x80; i <= 0xff; ++i)
            out.append(static_cast<char>(i));
        return out + "\r\n";
    }
    if (mode == QLatin1String("truncate"))
        return QByteArray();
    return in;
}

// key:value lines the fake editor wrote, in order.
QList<QPair<QString, QString>> editorLog(const QString& path)
{
    QList<QPair<QString, QString>> out;
    const QList<QByteArray> lines = readAll(path).split('\n');
    for (const QByteArray& l : lines) {
        const qsizetype colon = l.indexOf(':');
        if (colon > 0)
            out.append({QString::fromLatin1(l.left(colon)), QString::fromLocal8Bit(l.mid(colon + 1))});
    }
    return out;
}

QStringList values(const QList<QPair<QString, QString>>& log, const QString& key)
{
    QStringList out;
    for (const auto& kv : log) {
        if (kv.first == key)
            out.append(kv.second);
    }
    return out;
}

QString value(const QList<QPair<QString, QString>>& log, const QString& key)
{
    return values(log, key).value(0);
}

// Copies of the exchange left in the temporary directory.
QStringList copies()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("zrfilterconf-*")}, QDir::AllEntries);
}

} // namespace

class TestEditConfig : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void exchange_data();
    void exchange();
    void scriptedDevice_data();
    void scriptedDevice();
    void secondEditIgnored();
    void editorRunKeepsEventLoop();
    void resetEndsExchange();
    void resetWhileEditingKeepsEdits();

private:
    RemoteTestEnv m_env;
    QStringList m_prompts;
    QList<bool> m_answers;
    QString m_editorLog;
};

void TestEditConfig::initTestCase()
{
    ScriptedPrompt::install(&m_prompts, &m_answers);
    m_editorLog = m_env.path() + QStringLiteral("/editor.log");
    qputenv("FAKE_EDITOR_LOG", QFile::encodeName(m_editorLog));
}

void TestEditConfig::init()
{
    m_prompts.clear();
    m_answers.clear();
    QFile::remove(m_editorLog);
    setFilterConf(QStringLiteral(ZR_FAKE_EDITOR));
    qputenv("FAKE_EDITOR_MODE", "keep");
}

void TestEditConfig::exchange_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("editor"); // "" = the fake editor, else the setting
    QTest::addColumn<QStringList>("expected"); // %N = the edited size, %P = the copy's path
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("copy"); // gone, kept or none (the editor never ran)

    const QString small = QStringLiteral("filter-small.conf");
    const QString high = QStringLiteral("filter-high.conf");
    const QStringList sent{QStringLiteral("Receiving configuration file..."),
                           QStringLiteral("Received file, editing..."),
                           QStringLiteral("Sending file back to remote..."), QStringLiteral("%N/%N bytes sent")};
    const QStringList ok = sent + QStringList{QStringLiteral("File sent")};
    const QStringList kept{QStringLiteral("Edited configuration kept in %P")};
    const QStringList got{QStringLiteral("Receiving configuration file..."),
                          QStringLiteral("Received file, editing...")};
    const QString failed = QStringLiteral("Filter setup program failed; configuration not sent");
    const QString timedOut = QStringLiteral("Timed out waiting for the device");
    const int idle = Remote::EditConfig::EC_IDLE;
    const int fail = Remote::EditConfig::EC_FAILED;

    QTest::newRow("plain, body and trailer in one piece") << small << QStringList() << "keep" << "" << ok << idle << "gone";
    QTest::newRow("editor appends") << small << QStringList() << "append" << "" << ok << idle << "gone";
    QTest::newRow("one byte per write") << small << QStringList{"trickle=1"} << "append" << "" << ok << idle << "gone";
    QTest::newRow("lower-case reply and trailers")
        << small << QStringList{"lowercase"} << "append" << "" << ok << idle << "gone";
    QTest::newRow("high bytes and CRLF stay bytes")
        << high << QStringList() << "append-high" << "" << ok << idle << "gone";
    QTest::newRow("editor empties the file") << small << QStringList() << "truncate" << "" << ok << idle << "gone";
    QTest::newRow("stale bytes before GET are discarded")
        << small << QStringList{"stale=FILE 99"} << "keep" << "" << ok << idle << "gone";
    QTest::newRow("FILE 0 gives the editor an empty file")
        << "" << QStringList() << "append" << ""
        << QStringList{"Empty file received", "Received file, editing...", "Sending file back to remote...",
                       "%N/%N bytes sent", "File sent"}
        << idle << "gone";
    QTest::newRow("GET refused") << small << QStringList{"refuse=get"} << "keep" << ""
                                 << QStringList{"Failed to get configuration - ERROR busy"} << fail << "none";
    QTest::newRow("GET unanswered") << small << QStringList{"silent=get"} << "keep" << "" << QStringList{timedOut}
                                    << fail << "none";
    QTest::newRow("SET refused keeps the edits")
        << small << QStringList{"refuse=set"} << "append" << ""
        << sent + QStringList{"Error sending configuration - no tailing OK: ERROR!\n"} + kept << fail << "kept";
    QTest::newRow("short SET trailer keeps the edits")
        << small << QStringList{"short-trailer=set"} << "append" << "" << sent + QStringList{timedOut} + kept << fail
        << "kept";
    QTest::newRow("SET unanswered keeps the edits")
        << small << QStringList{"silent=set"} << "append" << "" << sent + QStringList{timedOut} + kept << fail << "kept";
    QTest::newRow("editor exits 1") << small << QStringList() << "exit1" << "" << got + QStringList{failed} + kept
                                    << fail << "kept";
    QTest::newRow("editor crashes") << small << QStringList() << "crash" << "" << got + QStringList{failed} + kept
                                    << fail << "kept";
    QTest::newRow("editor missing") << small << QStringList() << "keep" << "/nonexistent/zrfilterconf"
                                    << got + QStringList{"No filter editor installed"} << fail << "none";
    QTest::newRow("editor path relative") << small << QStringList() << "keep" << "fake-editor.sh"
                                          << got + QStringList{"No filter editor installed"} << fail << "none";
    QTest::newRow("editor not executable") << small << QStringList() << "keep" << "noexec"
                                           << got + QStringList{"No filter editor installed"} << fail << "none";
    QTest::newRow("no setting: zrfilterconf next to the program")
        << small << QStringList() << "keep" << "unset" << got + QStringList{"No filter editor installed"} << fail
        << "none";
}

void TestEditConfig::exchange()
{
    QFETCH(QString, config);
    QFETCH(QStringList, faults);
    QFETCH(QString, mode);
    QFETCH(QString, editor);
    QFETCH(QStringList, expected);
    QFETCH(int, state);
    QFETCH(QString, copy);

    ExchangeRig rig;
    const QByteArray served = fixture(config);
    QStringList args{"--set-out", rig.device.path("set.out"), "--rx-log", rig.device.path("rx.log")};
    if (!config.isEmpty())
        args << "--config" << rig.device.writeFile("served.conf", served);
    for (const QString& f : std::as_const(faults))
        args << "--fault" << f;
    QVERIFY(rig.open(args));

    QString editorPath = editor;
    if (editor == QLatin1String("noexec")) {
        editorPath = rig.device.writeFile("noexec.sh", readAll(QStringLiteral(ZR_FAKE_EDITOR)));
        QFile::setPermissions(editorPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else if (editor == QLatin1String("unset")) {
        editorPath = QString();
    }
    if (!editor.isEmpty())
        setFilterConf(editorPath);
    qputenv("FAKE_EDITOR_MODE", mode.toLatin1());
    if (faults.contains(QStringLiteral("stale=FILE 99")))
        QTRY_VERIFY(rig.socket.bytesAvailable() > 0);

    rig.exchange.start();
    QVERIFY(rig.waitForEnd());
    QCOMPARE(static_cast<int>(rig.exchange.state()), state);

    if (editor.isEmpty()) {
        QCOMPARE(m_prompts, QStringList());
    } else {
        const QString shown = editorPath.isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/zrfilterconf") : editorPath;
        QCOMPARE(m_prompts, QStringList{QStringLiteral("error Error|Filter setup program not found: ") + shown});
    }
    const auto seen = editorLog(m_editorLog);
    const QString path = values(seen, QStringLiteral("arg")).value(1);
    const QByteArray result = edited(served, mode);
    for (QString& line : expected)
        line.replace(QLatin1String("%N"), QString::number(result.size())).replace(QLatin1String("%P"), path);
    QCOMPARE(rig.logs, expected);

    if (copy == QLatin1String("none")) {
        QVERIFY(seen.isEmpty());
        QCOMPARE(copies(), QStringList());
    } else {
        QCOMPARE(values(seen, QStringLiteral("arg")), (QStringList{"-f", path, "-nofile"}));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("filter.conf"));
        QCOMPARE(value(seen, QStringLiteral("dirmode")), QStringLiteral("700"));
        QCOMPARE(value(seen, QStringLiteral("filemode")), QStringLiteral("600"));
        QCOMPARE(value(seen, QStringLiteral("size")), QString::number(served.size()));
        QCOMPARE(QFileInfo::exists(path), copy == QLatin1String("kept"));
        QCOMPARE(copies().size(), copy == QLatin1String("kept") ? 1 : 0);
        if (copy == QLatin1String("kept")) {
            QCOMPARE(readAll(path), result);
            QDir(QFileInfo(path).path()).removeRecursively();
        }
    }

    // What the device received: the login, GET, and for a delivered edit "SET <n>\n"
    // with exactly n bytes after it.
    const QByteArray rx = readAll(rig.device.path("rx.log"));
    const qsizetype get = rx.indexOf("GET\n");
    QVERIFY(get > 0);
    const QByteArray after = rx.mid(get + 4);
    const bool setSent = expected.contains(QStringLiteral("Sending file back to remote..."));
    if (!setSent) {
        QCOMPARE(after, QByteArray());
        QVERIFY(!QFileInfo::exists(rig.device.path("set.out")));
        return;
    }
    const qsizetype lf = after.indexOf('\n');
    QVERIFY(after.startsWith("SET ") && lf > 4);
    bool ok = false;
    const qsizetype announced = after.mid(4, lf - 4).toLongLong(&ok);
    QVERIFY(ok);
    QCOMPARE(after.mid(lf + 1).size(), announced);
    QCOMPARE(after.mid(lf + 1), result);
    if (!faults.contains(QStringLiteral("refuse=set")))
        QCOMPARE(readAll(rig.device.path("set.out")), result);
}

void TestEditConfig::scriptedDevice_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("not a FILE line") << QByteArray("HELLO\n") << QStringList{"Failed to get configuration"};
    QTest::newRow("FILE with two blanks") << QByteArray("FILE  5\n") << QStringList{"Failed to get configuration - "};
    QTest::newRow("FILE ERROR with reason")
        << QByteArray("FILE ERROR busy\n") << QStringList{"Failed to get configuration - ERROR busy"};
    QTest::newRow("count over 16 MiB")
        << QByteArray("FILE 16777217\n") << QStringList{"Failed to get configuration - too large"};
    QTest::newRow("count beyond 64 bits")
        << QByteArray("FILE 18446744073709551617\n")
        << QStringList{"Device sent a bad FILE count: 18446744073709551617"};
    QTest::newRow("count one past the largest signed 64-bit number")
        << QByteArray("FILE 9223372036854775808\n") << QStringList{"Device sent a bad FILE count: 9223372036854775808"};
    QTest::newRow("count followed by letters")
        << QByteArray("FILE 12ab\n") << QStringList{"Device sent a bad FILE count: 12ab"};
    QTest::newRow("wrong GET trailer")
        << QByteArray("FILE 3\nabcGET NO\n")
        << QStringList{"Receiving configuration file...", "Error receiving configuration - no tailing OK"};
    QTest::newRow("GET trailer shorter than 7 bytes")
        << QByteArray("FILE 3\nabcGET O")
        << QStringList{"Receiving configuration file...", "Timed out waiting for the device"};
    QTest::newRow("body cut short") << QByteArray("FILE 10\nabc")
                                    << QStringList{"Receiving configuration file...", "Timed out waiting for the device"};
}

void TestEditConfig::scriptedDevice()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QWidget host;
    QTcpSocket socket;
    Remote::EditConfig exchange(&socket, &host);
    QStringList logs;
    connect(&exchange, &Remote::EditConfig::log, [&](const QString& t) { logs.append(t); });
    socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(socket.waitForConnected(3000));
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray got;
    connect(peer, &QIODevice::readyRead, [&] {
        got += peer->readAll();
        if (got == "GET\n")
            peer->write(reply);
    });

    exchange.start();
    QTRY_VERIFY_WITH_TIMEOUT(!exchange.running(), 5000);
    QCOMPARE(logs, expected);
    QCOMPARE(static_cast<int>(exchange.state()), static_cast<int>(Remote::EditConfig::EC_FAILED));
    QCOMPARE(got, QByteArray("GET\n"));
    QCOMPARE(copies(), QStringList());
}

void TestEditConfig::secondEditIgnored()
{
    ExchangeRig rig;
    QVERIFY(rig.open({"--config", rig.device.writeFile("c.conf", "x=1\n"), "--rx-log", rig.device.path("rx.log")}));
    rig.exchange.start();
    rig.exchange.start();
    QVERIFY(rig.waitForEnd());
    rig.exchange.start();
    QVERIFY(rig.waitForEnd());
    QCOMPARE(rig.logs.count(QStringLiteral("File sent")), 2);
    QCOMPARE(rig.device.readFile("rx.log").count("GET\n"), 2);
}

void TestEditConfig::editorRunKeepsEventLoop()
{
    ExchangeRig rig;
    QVERIFY(rig.open({"--config", rig.device.writeFile("c.conf", "x=1\n")}));
    qputenv("FAKE_EDITOR_MODE", "sleep=1");
    rig.host.show();
    int ticks = 0;
    bool disabledWhileEditing = true;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] {
        if (rig.exchange.state() == Remote::EditConfig::EC_EDITING) {
            ++ticks;
            disabledWhileEditing = disabledWhileEditing && !rig.host.isEnabled();
        }
    });
    tick.start(50);
    rig.exchange.start();
    QVERIFY(rig.waitForEnd());
    QVERIFY(ticks >= 5);
    QVERIFY(disabledWhileEditing);
    QVERIFY(rig.host.isEnabled());
    QCOMPARE(rig.logs.last(), QStringLiteral("File sent"));
}

void TestEditConfig::resetEndsExchange()
{
    ExchangeRig rig;
    QVERIFY(rig.open({"--fault", "silent=get"}));
    QSignalSpy changed(&rig.exchange, &Remote::EditConfig::stateChanged);
    rig.exchange.start();
    QCOMPARE(static_cast<int>(rig.exchange.state()), static_cast<int>(Remote::EditConfig::EC_GET));
    rig.exchange.reset();
    QCOMPARE(static_cast<int>(rig.exchange.state()), static_cast<int>(Remote::EditConfig::EC_IDLE));
    QCOMPARE(changed.count(), 2);
    // No timeout fires after the reset.
    QTest::qWait(Remote::EditConfig::TimeoutMs + 300);
    QCOMPARE(rig.logs, QStringList());
    QCOMPARE(static_cast<int>(rig.exchange.state()), static_cast<int>(Remote::EditConfig::EC_IDLE));
}

void TestEditConfig::resetWhileEditingKeepsEdits()
{
    ExchangeRig rig;
    QVERIFY(rig.open({"--config", rig.device.writeFile("c.conf", "x=1\n"), "--rx-log", rig.device.path("rx.log")}));
    qputenv("FAKE_EDITOR_MODE", "sleep=1");
    rig.exchange.start();
    QTRY_COMPARE(rig.exchange.state(), Remote::EditConfig::EC_EDITING);
    const QString path = rig.exchange.copyPath();
    QVERIFY(!path.isEmpty());
    rig.exchange.reset();
    QCOMPARE(rig.logs.last(), QStringLiteral("Edited configuration kept in ") + path);
    // No new exchange while that editor still runs.
    rig.exchange.start();
    QCOMPARE(static_cast<int>(rig.exchange.state()), static_cast<int>(Remote::EditConfig::EC_IDLE));
    // The editor finishes into the kept copy; nothing is sent.
    QTRY_VERIFY_WITH_TIMEOUT(rig.host.isEnabled(), 5000);
    QTest::qWait(100);
    QCOMPARE(static_cast<int>(rig.exchange.state()), static_cast<int>(Remote::EditConfig::EC_IDLE));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!rig.device.readFile("rx.log").contains("SET "));
    QDir(QFileInfo(path).path()).removeRecursively();
}

QTEST_MAIN(TestEditConfig)
#include "tst_editconfig.moc"
