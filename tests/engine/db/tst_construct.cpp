// Model construction: what each bit-level statement and signal section builds, the stack
// calls in order, and the exact description errors of the builders.

#include "dbload.h"

#include "field.h"
#include "layer.h"
#include "listing.h"
#include "support/leveldump.h"
#include "tree.h"

#include <QtTest>

using namespace dbtest;

namespace {

const QByteArray kModel =
    "PROTOCOL ISUP \"ISUP\" RUNAME \"ISUP (ru)\" ENGNAME \"ISUP example\" PROTOCOL_ID 2\n"
    "  CONST MT_IAM = 1 MT_REL = 12 END\n"
    "  FIELD SHORT: YES NAME: MsgType TEXT: \"Message type\" LENGTH: 8\n"
    "    TYPE: STRING HEX = MT_IAM: \"IAM\" = MT_REL: \"REL\" > 0: \"unknown\" ERROR END\n"
    "  FIELD SHORT: NO NAME: Cause TEXT: \"Cause value\" INDENT: 2 LENGTH: 7 HELP_ID: 3\n"
    "    TYPE: DEC TABLESTRING: 1 [APPEND \"cause=\"] END\n"
    "  FORWARD SET Body\n"
    "  CONTAINER NAME: Frame COMPONENTS: MsgType; Body; END\n"
    "  CONTAINER : RL NAME: Spare TEXT: \"Spare bits\" INDENT: 3 COMPONENTS:\n"
    "    FIELD SHORT: NO NAME: Ext TEXT: \"Extension\" LENGTH: 1 TYPE: HEX END; END\n"
    "  PARAMETER : FIXED ID: 18 NAME: CauseInd TEXT: \"Cause indicators\" COMPONENTS:\n"
    "    Spare; Cause [OPTIONAL(Spare.Ext == 0) TABLESTRING(COLUMN 2, FORMAT DEC)]; END\n"
    "  SET NAME: Body TAG: MsgType COMPONENTS: [MT_REL] CauseInd; [DEFAULT] Spare END\n"
    "  CHOICE NAME: Pick TEXT: \"Pick\" TAG: Cause COMPONENTS: [1] Ext [NEW_LEVEL(\"lv\")] END\n"
    "  PARAMETER ID: 255 NAME: Last TEXT: \"last\" END\n"
    "END_PROTOCOL\n"
    "PROTOCOL MTP3 \"MTP3\"\n"
    "  FIELD SHORT: YES NAME: SI TEXT: \"Service indicator\" LENGTH: 32 TYPE: DEC END\n"
    "  USER_LAYER_ID SI == 5 : ISUP; SI == 3 : SCCP END\n"
    "END_PROTOCOL\n"
    "ISUP SIGNALS SIGNAL TypeOut CONDITION: MsgType != 0 VALUE: MsgType TEXT: MsgType\n"
    "  SIGNAL Own VALUE: Cause TEXT: = 16: \"normal\" END\n";

const QByteArray kField = "FIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: 8 TYPE: DEC END\n";

} // namespace

class TstConstruct : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void model();
    void errors_data();
    void errors();
    void failedBlockIsKilled();
    void refusedKindBuildsNothing();
    void tooManyNames();
    void stackErrorPassesThrough();
    void macroNameInError();
    void nullStack();
    void tableDisplays();
    void valueTableBounds_data();
    void valueTableBounds();
    void constantShadowsMacro();

private:
    Outcome load(const QByteArray& text, engine::TProtocolStack* stack)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        writeText(path, text);
        return loadPath(path, stack);
    }

    QTemporaryDir m_dir;
};

void TstConstruct::model()
{
    RecordingStack stack;
    const Outcome o = load(kModel, &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    QCOMPARE(QString::fromStdString(o.info.runame), QStringLiteral("ISUP (ru)"));
    QCOMPARE(QString::fromStdString(o.info.engname), QStringLiteral("ISUP example"));
    QCOMPARE(o.info.protocolId, 1);

    const std::vector<std::string> log = {
        "KillProtocol(2)",
        "CreateProtocol(2, \"ISUP\", 2, \"t.db\")",
        "AddComponent(2, 256 class=0)",
        "AddComponent(2, 257 class=0)",
        "AddComponent(2, 259 class=1)",
        "AddComponent(2, 260 class=0)",
        "AddComponent(2, 261 class=1)",
        "AddComponent(2, 18 class=1)",
        "AddComponent(2, 258 class=6)",
        "AddComponent(2, 262 class=2)",
        "AddComponent(2, 255 class=1)",
        "KillProtocol(1)",
        "CreateProtocol(1, \"MTP3\", 2, \"t.db\")",
        "AddComponent(1, 256 class=0)",
        "protocolForKind(2)",
    };
    QCOMPARE(stack.log, log);

    const std::string isup =
        "protocol \"ISUP\" id=2 layer=\"ISUP\"\n"
        "name 18 CauseInd\n"
        "name 255 Last\n"
        "name 256 MsgType\n"
        "name 257 Cause\n"
        "name 258 Body\n"
        "name 259 Frame\n"
        "name 260 Ext\n"
        "name 261 Spare\n"
        "name 262 Pick\n"
        "component 18 class=1 \"Cause indicators\" indent=0 heading=1 fixed=1 order=0 (261) "
        "(257 [1 expr] [9 col=2 mode=1 kind=1 \"\"])\n"
        "component 255 class=1 \"last\" indent=0 heading=1 fixed=0 order=0\n"
        "component 256 class=0 field \"MsgType\" \"Message type..................\" width=8 format=3 "
        "{2 1 \"IAM\" 0} {2 12 \"REL\" 0} {4 0 \"unknown\" 1}\n"
        "component 257 class=0 field \"Cause\" \"Cause value...................\" width=7 format=1\n"
        "component 258 class=6 \"\" indent=0 tag=256 (18 [7 expr]) (261 [7])\n"
        "component 259 class=1 \"Frame\" indent=0 heading=0 fixed=1 order=0 (256) (258)\n"
        "component 260 class=0 field \"Ext\" \"Extension.....................\" width=1 format=2\n"
        "component 261 class=1 \"Spare bits\" indent=3 heading=1 fixed=1 order=2 (260)\n"
        "component 262 class=2 \"Pick\" indent=0 tag=257 (260 [7 expr] [10 \"lv\"])\n";
    QCOMPARE(QString::fromStdString(dumpProtocol(*stack.protocol(2))), QString::fromStdString(isup));
    const std::string mtp3 =
        "protocol \"MTP3\" id=2 layer=\"MTP3\"\n"
        "name 256 SI\n"
        "component 256 class=0 field \"SI\" \"Service indicator.............\" width=32 format=1\n";
    QCOMPARE(QString::fromStdString(dumpProtocol(*stack.protocol(1))), QString::fromStdString(mtp3));

    // USER_LAYER_ID pairs, in order.
    engine::TProtocol* m = stack.protocol(1);
    for (const auto& [si, next] : {std::pair{5, 2}, {3, 3}, {1, -1}}) {
        engine::CTree tree(m);
        tree.AddComponent(256, uint32_t(si));
        QCOMPARE(m->getNextProtocol(&tree), next);
    }

    // Output items: a table borrowed from MsgType, and a written one.
    engine::TProtocol* p = stack.protocol(2);
    engine::CTree tree(p);
    tree.AddComponent(256, 12);
    tree.AddComponent(257, 16);
    p->emitOutputItems(&tree);
    QCOMPARE(QString::fromStdString(p->remark()),
             QStringLiteral("\n\nISUP:TypeOut:12:\"REL\"\nISUP:Own:16:\"normal\""));
}

void TstConstruct::errors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QByteArray head = "PROTOCOL ISUP \"I\"\n";
    {
        const QByteArray t = head + kField + "FIELD SHORT: NO NAME: F TEXT: \"g\" LENGTH: 8 TYPE: DEC END\n";
        QTest::newRow("FIELD name reused") << t << 7017 << ("name redefinition" + at(t, 3, "F "));
    }
    for (const char* bits : {"0", "33"}) {
        const QByteArray t = head + "FIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: " + bits + " TYPE: DEC END\n";
        QTest::addRow("FIELD LENGTH %s", bits) << t << 7033 << ("INVALID FIELD LENGTH" + at(t, 2, "LENGTH"));
    }
    {
        const QByteArray t = head + kField + "CONTAINER NAME: C END\nCONTAINER NAME: C COMPONENTS: F; END\n";
        QTest::newRow("CONTAINER twice") << t << 7017 << ("name redefinition" + at(t, 4, "END", true));
    }
    {
        const QByteArray t = head + kField + "SET NAME: F TAG: F END\n";
        QTest::newRow("SET over a FIELD") << t << 7017 << ("name redefinition" + at(t, 3, "END"));
    }
    {
        const QByteArray t = head + "CONTAINER NAME: C COMPONENTS: Nope; END\n";
        QTest::newRow("unknown component") << t << 7018 << ("unknown identifier" + at(t, 2, "Nope"));
    }
    {
        const QByteArray t = head + kField + "USER_LAYER_ID G == 1 : SCCP END\n";
        QTest::newRow("unknown name in an expression") << t << 7018 << ("unknown identifier" + at(t, 3, "G"));
    }
    {
        const QByteArray t = head + "PARAMETER ID: 256 NAME: P TEXT: \"p\" END\n";
        QTest::newRow("PARAMETER ID 256") << t << 7020 << ("parameter index too big" + at(t, 2, "END"));
    }
    {
        const QByteArray t = head + "PARAMETER ID: 0 NAME: P TEXT: \"p\" END\n";
        QTest::newRow("PARAMETER ID 0") << t << 7021 << ("value out of range" + at(t, 2, "END"));
    }
    {
        const QByteArray t = head + "PARAMETER ID: 7 NAME: P TEXT: \"p\" END\nPARAMETER ID: 7 NAME: Q TEXT: \"q\" END\n";
        QTest::newRow("PARAMETER slot taken") << t << 7017 << ("name redefinition" + at(t, 3, "END"));
    }
    {
        const QByteArray t = head + kField + "PARAMETER ID: 7 NAME: F TEXT: \"p\" END\n";
        QTest::newRow("PARAMETER name taken") << t << 7017 << ("name redefinition" + at(t, 3, "END"));
    }
    {
        const QByteArray t = head + kField + "END_PROTOCOL\nPROTOCOL MTP3 \"M\"\nCONTAINER NAME: C COMPONENTS: F; END\n";
        QTest::newRow("name unknown in the next block") << t << 7018 << ("unknown identifier" + at(t, 5, "F"));
    }
    {
        const QByteArray t = head + "FORWARD Later\nFORWARD CONTAINER Other\nCONTAINER NAME: Later END\nEND_PROTOCOL\n";
        QTest::newRow("FORWARD never defined") << t << 7031 << ("ERR_NO_FORWARDED_COMPONENT" + at(t, 5, "END_PROTOCOL"));
    }
    {
        const QByteArray t = "PROTOCOL END_PROTOCOL\nCONST A = 1 END\n";
        QTest::newRow("no current protocol") << t << 7018 << ("unknown identifier" + at(t, 2, "A"));
    }
    {
        const QByteArray t = head + kField + "CONTAINER NAME: C END\nEND_PROTOCOL\nISUP SIGNALS SIGNAL S VALUE: F TEXT: C END\n";
        QTest::newRow("SIGNAL table of a container") << t << 7028 << ("invalid field type" + at(t, 5, "C "));
    }
    {
        const QByteArray t = head + kField + "END_PROTOCOL\nISUP SIGNALS SIGNAL S VALUE: F TEXT: F END\n";
        QTest::newRow("SIGNAL table of a DEC field") << t << 7029 << ("invalid codec" + at(t, 4, "F ", true));
    }
    {
        const QByteArray t = head + kField + "END_PROTOCOL\nISUP SIGNALS SIGNAL S VALUE: F TEXT: G END\n";
        QTest::newRow("SIGNAL table of an unknown name") << t << 7018 << ("unknown identifier" + at(t, 4, "G", true));
    }
    {
        const QByteArray t = head + kField + "END_PROTOCOL\nSCCP SIGNALS SIGNAL S VALUE: 1 END\n";
        QTest::newRow("signal section without its protocol") << t << 7018 << ("unknown identifier" + at(t, 4, "SIGNALS"));
    }
}

void TstConstruct::errors()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(QString, message);
    RecordingStack stack;
    const Outcome o = load(text, &stack);
    QVERIFY(o.thrown);
    QCOMPARE(o.code, 1);
    QCOMPARE(o.where, QStringLiteral("parser"));
    QCOMPARE(int(o.data), code);
    QCOMPARE(o.text, message);
    QCOMPARE(o.extra, QString());
}

void TstConstruct::failedBlockIsKilled()
{
    RecordingStack stack;
    const Outcome o = load("PROTOCOL ISUP \"I\" FORWARD X END_PROTOCOL", &stack);
    QCOMPARE(int(o.data), 7031);
    const std::vector<std::string> log = {"KillProtocol(2)", "CreateProtocol(2, \"I\", 0, \"t.db\")",
                                          "KillProtocol(2)"};
    QCOMPARE(stack.log, log);
    QVERIFY(!stack.protocol(2));
}

void TstConstruct::refusedKindBuildsNothing()
{
    RecordingStack stack;
    stack.refusedKinds.insert(3);
    const Outcome o = load("PROTOCOL SCCP \"S\" " + kField + "END_PROTOCOL", &stack);
    QCOMPARE(int(o.data), 7022);
    QCOMPARE(o.text, QStringLiteral("unable to create protocol \"t.db\""));
    const std::vector<std::string> log = {"KillProtocol(3)", "CreateProtocol(3, \"S\", 0, \"t.db\")"};
    QCOMPARE(stack.log, log);
}

void TstConstruct::tooManyNames()
{
    QByteArray t = "PROTOCOL ISUP \"I\"\n";
    for (int i = 1; i <= 2401; ++i)
        t += "FORWARD N" + QByteArray::number(i) + "\n";
    t += "END_PROTOCOL\n";
    RecordingStack stack;
    const Outcome o = load(t, &stack);
    QCOMPARE(int(o.data), 7016);
    QCOMPARE(o.text, QStringLiteral("too much names declared in file \"t.db\" at line 2402 column 9"));
    QCOMPARE(stack.log.size(), std::size_t(2));
}

void TstConstruct::stackErrorPassesThrough()
{
    RecordingStack stack;
    stack.throwAtCall = 4;
    stack.error = engine::TError(0, "CTree :: AddComponent",
                                 "Duplicate component with id 257. DB line 3 class=0");
    const Outcome o = load("PROTOCOL ISUP \"I\"\n" + kField
                               + "FIELD SHORT: NO NAME: G TEXT: \"g\" LENGTH: 8 TYPE: DEC END\n"
                                 "END_PROTOCOL\n",
                           &stack);
    QVERIFY(o.thrown);
    QCOMPARE(o.code, 0);
    QCOMPARE(o.where, QStringLiteral("CTree :: AddComponent"));
    QCOMPARE(o.text, QStringLiteral("Duplicate component with id 257. DB line 3 class=0"));
    QCOMPARE(o.data, qintptr(0));
    QCOMPARE(o.extra, QString());
}

void TstConstruct::macroNameInError()
{
    RecordingStack stack;
    const QByteArray t = "#define PART Missing\nPROTOCOL ISUP \"I\"\nCONTAINER NAME: C COMPONENTS: PART; END\n"
                         "END_PROTOCOL\n";
    const Outcome o = load(t, &stack);
    QCOMPARE(int(o.data), 7018);
    // Body tokens take their positions from the line that uses the macro.
    QVERIFY2(o.text.startsWith(QLatin1String("unknown identifier in file \"t.db\" at line 3 column ")),
             qPrintable(o.text));
    QCOMPARE(o.extra, QStringLiteral("PART"));
}

void TstConstruct::nullStack()
{
    const Outcome block = load("PROTOCOL ISUP \"I\" END_PROTOCOL", nullptr);
    QCOMPARE(int(block.data), 7022);
    QCOMPARE(block.text, QStringLiteral("unable to create protocol \"t.db\""));
    const QByteArray t = "ISUP SIGNALS SIGNAL S VALUE: 1 END";
    const Outcome section = load(t, nullptr);
    QCOMPARE(int(section.data), 7030);
    QCOMPARE(section.text, "  in file \"t.db\" at line 1 column 6");
}

// STRING, STRING HEX and STRING DEC show the text alone, the hex number or the decimal one.
void TstConstruct::tableDisplays()
{
    RecordingStack stack;
    const Outcome o = load("PROTOCOL ISUP \"I\"\n"
                           "FIELD SHORT: NO NAME: A TEXT: \"a\" LENGTH: 8 TYPE: STRING = 10: \"ten\" END\n"
                           "FIELD SHORT: NO NAME: B TEXT: \"b\" LENGTH: 8 TYPE: STRING HEX = 10: \"ten\" END\n"
                           "FIELD SHORT: NO NAME: C TEXT: \"c\" LENGTH: 8 TYPE: STRING DEC = 10: \"ten\" END\n"
                           "END_PROTOCOL\n",
                           &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    engine::TProtocol* p = stack.protocol(2);
    const std::pair<int, const char*> cases[] = {{256, ". ten"}, {257, ". 0A Hex: ten"}, {258, ". 10: ten"}};
    for (const auto& [id, suffix] : cases) {
        const uint8_t frame[] = {10};
        engine::TSummaryRow row;
        engine::LevelMessage level(&row);
        engine::CTree tree(p);
        int32_t position = 0;
        p->getComponent(id)->decode(frame, 1, &position, &level, &tree, nullptr);
        const std::vector<std::string> lines = enginetest::levelLines(&level, 0);
        QCOMPARE(lines.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(lines[0]).endsWith(QLatin1String(suffix)), lines[0].c_str());
    }
}

void TstConstruct::valueTableBounds_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // The table: = 10 ten, < 4 low, > 200 high, < 16 mid (so 4 to 15 but 10), > 0 other.
    const std::pair<int, const char*> rows[] = {
        {9, "mid"}, {10, "ten"}, {11, "mid"},        // on each side of "= 10"
        {0, "low"}, {3, "low"}, {4, "mid"},          // "< 4"
        {200, "other"}, {201, "high"}, {255, "high"}, // "> 200"
        {15, "mid"}, {16, "other"},                  // the range 4 to 15 ends below 16
    };
    for (const auto& [value, text] : rows)
        QTest::addRow("%d", value) << value << QString::fromLatin1(text);
}

// Each comparison of a value table, decoded on both sides of its bound; the first
// entry that holds gives the text.
void TstConstruct::valueTableBounds()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    RecordingStack stack;
    const Outcome o = load("PROTOCOL ISUP \"I\"\n"
                           "FIELD SHORT: NO NAME: A TEXT: \"a\" LENGTH: 8 TYPE: STRING = 10: \"ten\" < 4: \"low\" "
                           "> 200: \"high\" < 16: \"mid\" > 0: \"other\" END\n"
                           "END_PROTOCOL\n",
                           &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    engine::TProtocol* p = stack.protocol(2);
    const uint8_t frame[] = {uint8_t(value)};
    engine::TSummaryRow row;
    engine::LevelMessage level(&row);
    engine::CTree tree(p);
    int32_t position = 0;
    p->getComponent(256)->decode(frame, 1, &position, &level, &tree, nullptr);
    const std::vector<std::string> lines = enginetest::levelLines(&level, 0);
    QCOMPARE(lines.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(lines[0]).endsWith(QStringLiteral(". ") + text), lines[0].c_str());
}

// A constant of the ISUP block wins over a later macro of the same name in ISUP's signal
// section; in the MTP3 block, which has no such constant, the macro is read.
void TstConstruct::constantShadowsMacro()
{
    RecordingStack stack;
    const Outcome o = load("PROTOCOL ISUP \"I\"\nCONST X = 3 END\n" + kField + "END_PROTOCOL\n"
                           "PROTOCOL MTP3 \"M\"\n" + kField + "#define X 7\n"
                           "USER_LAYER_ID F == X : ISUP END\nEND_PROTOCOL\n"
                           "ISUP SIGNALS SIGNAL S VALUE: X END\n",
                           &stack);
    QVERIFY2(!o.thrown, qPrintable(o.text));
    engine::CTree seven(stack.protocol(1));
    seven.AddComponent(256, 7);
    QCOMPARE(stack.protocol(1)->getNextProtocol(&seven), 2);
    engine::TProtocol* isup = stack.protocol(2);
    engine::CTree tree(isup);
    isup->emitOutputItems(&tree);
    QCOMPARE(QString::fromStdString(isup->remark()), QStringLiteral("\n\nISUP:S:3:\"\""));
}

QTEST_GUILESS_MAIN(TstConstruct)
#include "tst_construct.moc"
