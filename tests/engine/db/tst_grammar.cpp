// The description grammar: accepted and rejected texts, operator precedence, the parser's
// own messages and the stack depth limit.

#include "dbload.h"

#include "db/construct.h"
#include "tree.h"

#include <QtTest>

using namespace dbtest;

namespace {

const QByteArray kField = "FIELD SHORT: NO NAME: F TEXT: \"f\" LENGTH: 8 TYPE: DEC END\n";

QByteArray isup(const QByteArray& body) { return "PROTOCOL ISUP \"I\"\n" + body + "END_PROTOCOL\n"; }

} // namespace

class TstGrammar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void accept_data();
    void accept();
    void precedence_data();
    void precedence();
    void constantFromConstant();
    void emptyFile();
    void stackDepth_data();
    void stackDepth();
    void stackAllocationFails();
    void longLeftChain();

private:
    Outcome load(const QByteArray& text, RecordingStack& stack)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        writeText(path, text);
        return loadPath(path, &stack);
    }

    QTemporaryDir m_dir;
};

void TstGrammar::accept_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");

    QTest::newRow("empty block") << QByteArray("PROTOCOL END_PROTOCOL") << 0;
    QTest::newRow("init section only") << QByteArray("INITIALIZATIONS a \"x\" b \"y\" END") << 0;
    QTest::newRow("init then block") << QByteArray("INITIALIZATIONS a \"x\" END PROTOCOL END_PROTOCOL") << 0;

    const char* headers[] = {
        "", "RUNAME \"r\" ENGNAME \"e\"", "ENGNAME \"e\" RUNAME \"r\"", "ENGNAME \"e\"",
        "RUNAME \"r\"", "PROTOCOL_ID 3 RUNAME \"r\" ENGNAME \"e\"",
        "PROTOCOL_ID 3 ENGNAME \"e\" RUNAME \"r\"", "PROTOCOL_ID 3 ENGNAME \"e\"",
        "PROTOCOL_ID 3 RUNAME \"r\"", "RUNAME \"r\" ENGNAME \"e\" PROTOCOL_ID 3",
        "ENGNAME \"e\" RUNAME \"r\" PROTOCOL_ID 3", "ENGNAME \"e\" PROTOCOL_ID 3",
        "RUNAME \"r\" PROTOCOL_ID 3",
    };
    for (const char* h : headers)
        QTest::addRow("header '%s'", h) << ("PROTOCOL ISUP \"I\" " + QByteArray(h) + " END_PROTOCOL") << 0;
    QTest::newRow("PROTOCOL_ID alone") << QByteArray("PROTOCOL ISUP \"I\" PROTOCOL_ID 3 END_PROTOCOL") << 7026;
    QTest::newRow("PROTOCOL_ID between the names")
        << QByteArray("PROTOCOL ISUP \"I\" RUNAME \"r\" PROTOCOL_ID 3 ENGNAME \"e\" END_PROTOCOL") << 7026;

    const QByteArray set = "SET NAME: S TAG: F COMPONENTS: [1] F; [DEFAULT] F";
    QTest::newRow("alternatives without last ;") << isup(kField + set + " END\n") << 0;
    QTest::newRow("alternatives with last ;") << isup(kField + set + "; END\n") << 0;
    QTest::newRow("alternatives without ; between") << isup(kField + "SET NAME: S TAG: F COMPONENTS: [1] F [2] F END\n") << 7026;
    QTest::newRow("components need ;") << isup(kField + "CONTAINER NAME: C COMPONENTS: F END\n") << 7026;
    QTest::newRow("components with ;") << isup(kField + "CONTAINER NAME: C COMPONENTS: F; F; END\n") << 0;
    QTest::newRow("layer choices without last ;") << isup(kField + "USER_LAYER_ID F == 1 : SCCP; F == 2 : TCAP END\n") << 0;
    QTest::newRow("layer choices with last ;") << isup(kField + "USER_LAYER_ID F == 1 : SCCP; END\n") << 0;
    QTest::newRow("inline component_ref")
        << isup("CONTAINER NAME: C COMPONENTS: " + kField.trimmed() + "; SET NAME: S TAG: F END; END\n") << 0;
    QTest::newRow("inline TAG definition")
        << isup("SET NAME: S TAG: " + kField.trimmed() + " COMPONENTS: [0] F END\n") << 0;
    QTest::newRow("CONST after END_PROTOCOL") << (isup(kField) + "CONST K = 1 END\n") << 0;
    QTest::newRow("CONST in the body") << isup("CONST K = 1 L = 0x10 END\n") << 0;
    QTest::newRow("CONST named by a keyword") << isup("CONST LENGTH = 5 END\n") << 7026;
    QTest::newRow("signal section at the end") << (isup(kField) + "ISUP SIGNALS SIGNAL S VALUE: F END\n") << 0;
    QTest::newRow("signal section then a block") << (isup(kField) + "ISUP SIGNALS SIGNAL S VALUE: F END PROTOCOL END_PROTOCOL\n") << 7026;
    QTest::newRow("ASN.1 block without MESSAGE") << QByteArray("PROTOCOL TCAP \"T\" END_PROTOCOL") << 7026;
    QTest::newRow("ASN.1 block with USER_LAYER_ID")
        << QByteArray("PROTOCOL TCAP \"T\" USER_LAYER_ID 1 : ISUP END END_PROTOCOL") << 7026;
    // A bit-level block may hold BER definitions beside its fields and containers.
    QTest::newRow("BER definitions in a bit block")
        << QByteArray("PROTOCOL MAPNT \"T\" ENGNAME \"t\"\n"
                      "PRIMITIVE TAG: [UNIVERSAL, 2] NAME: P TEXT: \"p\" TYPE: DEC END\n"
                      "CONSTRUCTOR TAG: [UNIVERSAL, 16] NAME: K TEXT: \"k\" COMPONENTS: P; END\n"
                      "SEQUENCE S OF K CHOICE H { P; K; }\n"
                      "CONTAINER NAME: MAIN COMPONENTS: K; S; H; END END_PROTOCOL") << 0;
    QTest::newRow("ASN.1 MESSAGE in a bit block")
        << QByteArray("PROTOCOL MAPNT \"T\" ENGNAME \"t\"\n"
                      "PRIMITIVE TAG: [UNIVERSAL, 2] NAME: P TEXT: \"p\" TYPE: DEC END\n"
                      "MESSAGE CHOICE { P; } END END_PROTOCOL") << 7026;
    QTest::newRow("attributes")
        << isup(kField + "CONTAINER NAME: C COMPONENTS: F [OPTIONAL(F == 1) ENCODE_OPTIONAL "
                         "DEFAULT_VALUE(1) ENCODE_VALUE(2) ERROR(F > 3) LENGTH F LENGTH = F + 1 "
                         "TAG F TAG = 3 F TABLESTRING(COLUMN 2, FORMAT HEX, APPEND \"p\") "
                         "NEW_LEVEL(\"lv\") END MULTIPLE(SPACED = YES; SINGLE_STRING = NO; "
                         "MAX_LENGTH = 4; DECODE_LENGTH = F; PROMPT = \"n\")]; END\n") << 0;
    QTest::newRow("builtins")
        << isup(kField + "CONTAINER NAME: C VALUE END_OF_PARAMETER() + PARAMETER_LENGTH() + "
                         "CONTAINER_VALUE() + MESSAGE_LENGTH() + GET_LAPV5_INFO() + "
                         "NUMBER_OF(F.F) + F[2] + ^.F END\n") << 0;
}

void TstGrammar::accept()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    RecordingStack stack;
    const Outcome o = load(text, stack);
    QCOMPARE(errorNumber(o), code);
    if (code == 7026)
        QVERIFY2(o.text.startsWith(QLatin1String("syntax error in file \"t.db\" at line ")),
                 qPrintable(o.text));
}

void TstGrammar::precedence_data()
{
    QTest::addColumn<QByteArray>("expr");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("otherGrouping");

    QTest::newRow("* over +") << QByteArray("1 + 2 * 3") << 7 << 9;
    QTest::newRow("^ over &") << QByteArray("6 & 3 ^ 1") << 2 << 3;
    QTest::newRow("< over ==") << QByteArray("1 < 2 == 1") << 1 << 0;
    QTest::newRow("! over +") << QByteArray("!0 + 1") << 2 << 0;
    QTest::newRow("& over |") << QByteArray("4 | 1 & 3") << 5 << 1;
    QTest::newRow("^ over |") << QByteArray("1 | 0 ^ 1") << 1 << 0;
    QTest::newRow("+ over <") << QByteArray("1 < 0 + 2") << 1 << 2;
    QTest::newRow("== and != from the left") << QByteArray("0 == 2 != 1") << 1 << 0;
    QTest::newRow("< and > from the left") << QByteArray("1 < 3 > 0") << 1 << 0;
    QTest::newRow("== over ^") << QByteArray("3 ^ 2 == 2") << 2 << 0;
    QTest::newRow("- from the left") << QByteArray("10 - 4 - 3") << 3 << 9;
    QTest::newRow("/ and % from the left") << QByteArray("100 / 10 % 7") << 3 << 100;
    QTest::newRow("parentheses") << QByteArray("(1 + 2) * 3") << 9 << 7;
}

// The expression is evaluated through a next-protocol condition: (expr) == v chooses SCCP.
void TstGrammar::precedence()
{
    QFETCH(QByteArray, expr);
    QFETCH(int, value);
    QFETCH(int, otherGrouping);
    for (const int v : {value, otherGrouping}) {
        RecordingStack stack;
        const Outcome o = load(isup("USER_LAYER_ID (" + expr + ") == " + QByteArray::number(v)
                                    + " : SCCP END\n"),
                               stack);
        QCOMPARE(errorNumber(o), 0);
        engine::TProtocol* p = stack.protocol(2);
        QVERIFY(p);
        engine::CTree tree(p);
        const bool expected = v == value;
        QCOMPARE(p->getNextProtocol(&tree), expected ? 3 : -1);
        if (value == otherGrouping)
            break;
    }
}

void TstGrammar::constantFromConstant()
{
    RecordingStack stack;
    const Outcome o = load(isup("CONST A = 1 B = A END\nUSER_LAYER_ID B == 1 : MTP3; B == 0 : MTP2 END\n"),
                           stack);
    QCOMPARE(errorNumber(o), 0);
    engine::CTree tree(stack.protocol(2));
    QCOMPARE(stack.protocol(2)->getNextProtocol(&tree), 1);
}

void TstGrammar::emptyFile()
{
    RecordingStack stack;
    const Outcome o = load("", stack);
    QVERIFY(o.thrown);
    QCOMPARE(o.code, 1);
    QCOMPARE(o.where, QStringLiteral("parser"));
    QCOMPARE(o.data, qintptr(7026));
    QCOMPARE(o.text, QStringLiteral("syntax error in file \"t.db\" at line 1 column 0"));
    QCOMPARE(o.extra, QString());
}

void TstGrammar::stackDepth_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("9990 items") << 9990 << QString();
    QTest::newRow("10000 items") << 10000 << QStringLiteral("yacc stack overflow");
}

// INITIALIZATIONS items nest to the right, one stack entry each.
void TstGrammar::stackDepth()
{
    QFETCH(int, items);
    QFETCH(QString, text);
    QByteArray d = "INITIALIZATIONS\n";
    for (int i = 0; i < items; ++i)
        d += "n \"t\"\n";
    d += "END\n";
    RecordingStack stack;
    const Outcome o = load(d, stack);
    if (text.isEmpty()) {
        QCOMPARE(errorNumber(o), 0);
        return;
    }
    QCOMPARE(errorNumber(o), 7026);
    QVERIFY2(o.text.startsWith(text + QLatin1String(" in file \"t.db\" at line ")), qPrintable(o.text));
}

// The parser's stacks start with room for 500 entries; growing them here fails.
void TstGrammar::stackAllocationFails()
{
    QByteArray d = "INITIALIZATIONS\n";
    for (int i = 0; i < 600; ++i)
        d += "n \"t\"\n";
    d += "END\n";
    engine::db::setParserStackAllocator([](std::size_t) -> void* { return nullptr; });
    RecordingStack stack;
    const Outcome o = load(d, stack);
    engine::db::setParserStackAllocator(nullptr);
    QCOMPARE(errorNumber(o), 7026);
    QVERIFY2(o.text.startsWith(QLatin1String("yyparse: memory exhausted in file \"t.db\" at line ")),
             qPrintable(o.text));
    RecordingStack again;
    QCOMPARE(errorNumber(load(d, again)), 0);
}

// A left-deep sum of two million terms on one line reduces as it goes, so the parser's
// stack stays small; the tree it builds is evaluated and destroyed without recursion,
// also when the parse fails after it.
void TstGrammar::longLeftChain()
{
    QByteArray sum = "1";
    sum.reserve(4000002);
    for (int i = 1; i < 2000000; ++i)
        sum += "+1";
    RecordingStack stack;
    Outcome o = load(isup("USER_LAYER_ID " + sum + " == 2000000 : SCCP END\n"), stack);
    QCOMPARE(errorNumber(o), 0);
    engine::CTree tree(stack.protocol(2));
    QCOMPARE(stack.protocol(2)->getNextProtocol(&tree), 3);

    RecordingStack failed;
    o = load(isup("USER_LAYER_ID " + sum + " +\n"), failed);
    QCOMPARE(errorNumber(o), 7026);
}

QTEST_GUILESS_MAIN(TstGrammar)
#include "tst_grammar.moc"
