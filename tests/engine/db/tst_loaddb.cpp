// LoadDB's life cycle: skipped loads, the busy guard, failed loads that leave nothing
// behind, the TDBInfo fields, and the scenario and ASN.1 statements' own errors.

#include "dbload.h"

#include "db/construct.h"
#include "asn1/asnmessage.h"
#include "db/lexer.h"
#include "scenario/scenario.h"
#include "tree.h"

#include <QDir>
#include <QtTest>

using namespace dbtest;

namespace {

const QByteArray kGood = "PROTOCOL ISUP \"I\" RUNAME \"r\" ENGNAME \"e\"\n"
                         "FIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: 8 TYPE: DEC END\n"
                         "END_PROTOCOL\n";

int openFds()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size());
}

} // namespace

class TstLoadDB : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void skipIfLoaded();
    void busyGuard();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void missingInclude();
    void protocolIdPerLoad();
    void scenarioErrors_data();
    void scenarioErrors();
    void hexSignal();
    void messageWithoutClass();
    void mapMessage();
    void closeFails();
    void longNamesAreCut();
    void stackErrorKeepsMacro();

private:
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(name);
        writeText(path, text);
        return path;
    }

    QTemporaryDir m_dir;
};

void TstLoadDB::skipIfLoaded()
{
    RecordingStack stack;
    stack.loadedFiles.insert("gone.db");
    const Outcome o = loadPath(m_dir.filePath(QStringLiteral("gone.db")), &stack, 1);
    QVERIFY(!o.thrown);
    QCOMPARE(o.info.runame, std::string());
    QCOMPARE(o.info.engname, std::string());
    QCOMPARE(o.info.protocolId, 0);
    QCOMPARE(stack.log, std::vector<std::string>({"IsProtocolLoaded(\"gone.db\")"}));
}

void TstLoadDB::busyGuard()
{
    const QString path = write(QStringLiteral("t.db"), kGood);
    RecordingStack stack;
    Outcome inner;
    stack.callbackAtCall = 3;
    stack.callback = [&] {
        inner = loadPath(path, &stack);
        QVERIFY(engine::loadInProgress());
        throw engine::TError(inner.code, inner.where.toStdString(), inner.text.toStdString());
    };
    const Outcome outer = loadPath(path, &stack);
    QVERIFY(inner.thrown);
    QCOMPARE(inner.where, QStringLiteral("LoadDB"));
    QCOMPARE(inner.text, QStringLiteral("description load already in progress"));
    QVERIFY(outer.thrown);
    QCOMPARE(outer.code, 0);
    QCOMPARE(outer.where, QStringLiteral("LoadDB"));
    QCOMPARE(outer.text, QStringLiteral("description load already in progress"));
    QVERIFY(!engine::loadInProgress());

    RecordingStack next;
    const Outcome again = loadPath(path, &next);
    QVERIFY2(!again.thrown, qPrintable(again.text));
    QCOMPARE(next.log.size(), std::size_t(3));
}

void TstLoadDB::failuresLeaveNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("syntax error in a field") << QByteArray("PROTOCOL ISUP \"I\" FIELD SHORT: NO NAME: F TEXT: \"a\" LENGTH:") << 7026;
    QTest::newRow("lexer error mid statement") << QByteArray("PROTOCOL ISUP \"I\" CONTAINER NAME: C COMPONENTS: 12AB") << 7005;
    QTest::newRow("builder error inside a constructor")
        << QByteArray("PROTOCOL TCAP \"T\" CONSTRUCTOR TAG: [CONTEXT, 1] NAME: C TEXT: \"c\" "
                      "COMPONENTS: CHOICE { Nope; }; END MESSAGE CHOICE { C; } END END_PROTOCOL") << 7018;
    QTest::newRow("error inside a primitive table")
        << QByteArray("PROTOCOL TCAP \"T\" PRIMITIVE TAG: [CONTEXT, 1] NAME: P TEXT: \"p\" TYPE: STRING = 1: \"a\" = ") << 7026;
    QTest::newRow("error inside an instance")
        << QByteArray("PROTOCOL ISUP \"I\" END_PROTOCOL INSTANCE SPA { PASS COMMENT a \"b\" END GOTO x ") << 7026;
    QTest::newRow("error in a signal section")
        << QByteArray("PROTOCOL ISUP \"I\" END_PROTOCOL ISUP SIGNALS SIGNAL S CONDITION: 1 + VALUE") << 7026;
    QTest::newRow("string too long") << ("PROTOCOL ISUP \"" + QByteArray(600, 'x') + "\"") << 7008;
}

// After each failure: no open file, nothing pending, and a good load gives a fresh log.
void TstLoadDB::failuresLeaveNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    const QString bad = write(QStringLiteral("t.db"), text);
    const QString good = write(QStringLiteral("good.db"), kGood);
    const int fds = openFds();
    RecordingStack stack;
    const Outcome o = loadPath(bad, &stack);
    QCOMPARE(errorNumber(o), code);
    QCOMPARE(openFds(), fds);
    QCOMPARE(engine::lexer().openFiles(), std::size_t(0));
    QCOMPARE(engine::reporter().pending(), 0);
    QVERIFY(!engine::loadInProgress());
    QVERIFY(!engine::db::construction().primitive);
    QVERIFY(!engine::db::construction().constructorObject);
    QVERIFY(!engine::db::construction().choice);

    RecordingStack fresh;
    const Outcome ok = loadPath(good, &fresh);
    QVERIFY2(!ok.thrown, qPrintable(ok.text));
    QCOMPARE(fresh.log, std::vector<std::string>({"KillProtocol(2)", "CreateProtocol(2, \"I\", 0, \"good.db\")",
                                                  "AddComponent(2, 256 class=0)"}));
    QCOMPARE(ok.info.runame, std::string("r"));
}

void TstLoadDB::missingInclude()
{
    const QString path = write(QStringLiteral("inc.db"), "PROTOCOL ISUP \"I\"\n#include \"x.db\"\n"
                                                         "FIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: 8 TYPE: DEC END\n"
                                                         "END_PROTOCOL\n");
    RecordingStack stack;
    const Outcome o = loadPath(path, &stack);
    QCOMPARE(int(o.data), 7001);
    QCOMPARE(o.text, QStringLiteral("unable to open input file \"x.db\""));
    // The include is read as the look-ahead after the header, so not even the protocol is made.
    QCOMPARE(stack.log, std::vector<std::string>());

    const Outcome none = loadPath(m_dir.filePath(QStringLiteral("none.db")), &stack);
    QCOMPARE(int(none.data), 7001);
    QCOMPARE(none.text, QStringLiteral("unable to open input file \"none.db\""));
}

// PROTOCOL_ID starts at 0 in every load; the result keeps the last protocol created.
void TstLoadDB::protocolIdPerLoad()
{
    RecordingStack stack;
    const Outcome first = loadPath(write(QStringLiteral("a.db"), "PROTOCOL SCCP \"S\" RUNAME \"r\" PROTOCOL_ID 9 END_PROTOCOL"), &stack);
    QCOMPARE(first.info.protocolId, 3);
    const Outcome second = loadPath(write(QStringLiteral("b.db"), "PROTOCOL HUP \"H\" END_PROTOCOL"), &stack);
    QCOMPARE(second.info.protocolId, 6);
    const Outcome empty = loadPath(write(QStringLiteral("c.db"), "PROTOCOL END_PROTOCOL"), &stack);
    QCOMPARE(empty.info.protocolId, 6);
    QCOMPARE(stack.log, std::vector<std::string>({"KillProtocol(3)", "CreateProtocol(3, \"S\", 9, \"a.db\")",
                                                  "KillProtocol(6)", "CreateProtocol(6, \"H\", 0, \"b.db\")"}));
}

void TstLoadDB::scenarioErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QByteArray head = "PROTOCOL ISUP \"I\"\nFIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: 8 TYPE: DEC END\nEND_PROTOCOL\n";
    {
        const QByteArray t = head + "TIMER T (5)\nTIMER T (6)\n";
        QTest::newRow("TIMER twice") << t << 7017 << ("name redefinition" + at(t, 5, "T", true));
    }
    {
        const QByteArray t = head + "INSTANCE SPA START T1 ENDINSTANCE\n";
        QTest::newRow("START of an undeclared timer") << t << 7018 << ("unknown identifier" + at(t, 4, "T1"));
    }
    {
        const QByteArray t = head + "MESSAGE F F = 1\n";
        QTest::newRow("signal over a field name") << t << 7017 << ("name redefinition" + at(t, 4, "F = 1"));
    }
    {
        const QByteArray t = head + "MESSAGE S G = 1\n";
        QTest::newRow("signal assigns an unknown name") << t << 7018 << ("unknown identifier" + at(t, 4, "G ="));
    }
    {
        const QByteArray t = head + "INSTANCE SPA OUT Nope TO SPB ENDINSTANCE\n";
        QTest::newRow("OUT of an unknown signal") << t << 7018 << ("unknown identifier" + at(t, 4, "SPB"));
    }
    {
        const QByteArray t = "PROTOCOL END_PROTOCOL\nTIMER T (5)\n";
        QTest::newRow("timer without a protocol") << t << 7018 << ("unknown identifier" + at(t, 2, "T "));
    }
    {
        const QByteArray t = "PROTOCOL TCAP \"T\"\nPRIMITIVE TAG: [CONTEXT, 1] NAME: P TEXT: \"p\" TYPE: DEC END\n"
                             "SEQUENCE P OF P\nMESSAGE CHOICE { P; } END\nEND_PROTOCOL\n";
        QTest::newRow("SEQUENCE name reused") << t << 7017 << ("name redefinition" + at(t, 3, "OF"));
    }
    {
        const QByteArray t = "PROTOCOL TCAP \"T\"\nSEQUENCE S OF Nope\nMESSAGE CHOICE { S; } END\nEND_PROTOCOL\n";
        QTest::newRow("SEQUENCE of an unknown name") << t << 7018 << ("unknown identifier" + at(t, 2, "Nope"));
    }
}

void TstLoadDB::scenarioErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(QString, message);
    RecordingStack stack;
    const Outcome o = loadPath(write(QStringLiteral("t.db"), text), &stack);
    QCOMPARE(int(o.data), code);
    QCOMPARE(o.text, message);
}

void TstLoadDB::hexSignal()
{
    RecordingStack stack;
    const Outcome o = loadPath(write(QStringLiteral("t.db"), "PROTOCOL ISUP \"I\" END_PROTOCOL\n"
                                                             "MESSAGE Raw HEX 1, 0x102, 3 + 4\n"),
                               &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    std::unique_ptr<engine::CTree> tree = stack.protocol(2)->makeSignalTree(256);
    QVERIFY(tree);
    const std::span<const uint8_t> raw = tree->rawOctets();
    QCOMPARE(std::vector<uint8_t>(raw.begin(), raw.end()), std::vector<uint8_t>({1, 2, 7}));
}

void TstLoadDB::messageWithoutClass()
{
    RecordingStack stack;
    const QByteArray t = "PROTOCOL TEST \"T\" FIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: 8 TYPE: DEC END\n"
                         "MESSAGE ID: 1 FIXED: F; END END_PROTOCOL";
    const Outcome o = loadPath(write(QStringLiteral("t.db"), t), &stack);
    QCOMPARE(int(o.data), 7003);
    QCOMPARE(o.text, QStringLiteral("memory allocation failed"));
}

void TstLoadDB::mapMessage()
{
    RecordingStack stack;
    const Outcome o = loadPath(write(QStringLiteral("t.db"), "PROTOCOL MAP \"M\"\n"
                                                             "PRIMITIVE TAG: [CONTEXT, 1] NAME: P TEXT: \"p\" TYPE: DEC END\n"
                                                             "MESSAGE CHOICE { P; } END END_PROTOCOL\n"),
                               &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    QVERIFY(dynamic_cast<const engine::TMAPMessage*>(stack.protocol(5)->getMessage(0)));
}

void TstLoadDB::closeFails()
{
    const QString path = write(QStringLiteral("t.db"), kGood);
    const int fds = openFds();
    engine::lexer().setCloseFunction([](std::FILE* f) { std::fclose(f); return -1; });
    RecordingStack stack;
    const Outcome o = loadPath(path, &stack);
    engine::lexer().setCloseFunction(nullptr);
    QCOMPARE(int(o.data), 7002);
    QCOMPARE(o.text, QStringLiteral("unable to close input file \"t.db\""));
    QCOMPARE(openFds(), fds);
}

// A TError from the stack while a macro body is read keeps that macro as extra.
void TstLoadDB::stackErrorKeepsMacro()
{
    RecordingStack stack;
    stack.throwAtCall = 3;
    stack.error = engine::TError(0, "CTree :: AddComponent", "Duplicate component with id 256. DB line 2 class=0");
    const Outcome o = loadPath(write(QStringLiteral("t.db"),
                                     "#define F8 FIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: 8 TYPE: DEC END\n"
                                     "PROTOCOL ISUP \"I\"\nF8\nEND_PROTOCOL\n"),
                               &stack);
    QVERIFY(o.thrown);
    QCOMPARE(o.code, 0);
    QCOMPARE(o.where, QStringLiteral("CTree :: AddComponent"));
    QCOMPARE(o.text, QStringLiteral("Duplicate component with id 256. DB line 2 class=0"));
    QCOMPARE(o.extra, QStringLiteral("F8"));
}

void TstLoadDB::longNamesAreCut()
{
    RecordingStack stack;
    const QByteArray ru(300, 'r');
    const QByteArray en(255, 'e');
    const Outcome o = loadPath(write(QStringLiteral("t.db"), "PROTOCOL ISUP \"I\" RUNAME \"" + ru + "\" ENGNAME \""
                                                             + en + "\" END_PROTOCOL"),
                               &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    QCOMPARE(o.info.runame, std::string(255, 'r'));
    QCOMPARE(o.info.engname, std::string(255, 'e'));
}

QTEST_GUILESS_MAIN(TstLoadDB)
#include "tst_loaddb.moc"
