// The scanner: tokens, values and every scanner error with its position.

#include "lexrun.h"

#include <QTemporaryDir>
#include <QtTest>

using lextest::lexFile;
using lextest::LexResult;

namespace {

// Typed from the language's keyword table, in table order; "#include" and "#define"
// (326 and 344) never leave the lexer and are checked apart.
const char* const kKeywords[] = {
    "APPLICATION", "CHOICE", "COMPONENTS", "CONST", "CONSTRUCTOR", "CONTAINER", "CONTEXT", "DEC",
    "DECODE_LENGTH", "DEFAULT", "ENCODE_VALUE", "END", "END_OF_PARAMETER", "END_PROTOCOL",
    "FIELD", "FIXED", "HEX", "ID", "ISUP", "LENGTH", "MAP", "MAX_LENGTH", "MESSAGE", "MULTIPLE",
    "NAME", "NO", "NUMBER_OF", "OF", "OPTIONAL", "PARAMETER", "PARAMETER_LENGTH", "PRIMITIVE",
    "PRIVATE", "PROMPT", "PROTOCOL", "SCCP", "SEQUENCE", "SHORT", "SINGLE_STRING", "SIZE",
    "SPACED", "STRING", "TAG", "TCAP", "TEXT", "TYPE", "UNIVERSAL", "VARIABLE", "YES", "MTP2",
    "MTP3", "SNT", "SNM", "RUNAME", "ENGNAME", "DSS1_LEVEL2", "DSS1_LEVEL3", "PROTOCOL_ID",
    "TABLESTRING", "APPEND", "REPLACE", "HUP", "ERROR", "HELP_ID", "INAP", "MUP", "AbisL3",
    "ENCODE_OPTIONAL", "DEFAULT_VALUE", "#include", "CONDITION", "INSTANCE", "ENDINSTANCE",
    "SPA", "SPB", "IN", "OUT", "FROM", "TO", "DELAY", "ON", "ARRIVE", "GOTO", "SWITCH",
    "ENDSWITCH", "COMMENT", "SAVETO", "#define", "INITIALIZATIONS", "SIGNALS", "SIGNAL", "VALUE",
    "TIMER", "START", "EXPIRE", "CANCEL", "HALT", "PASS", "FAIL", "ASN", "INTEGER",
    "OCTET_STRING", "IMPLICIT", "EXPLICIT", "EMPTY", "V5", "LAPV5", "CASE", "MESSAGE_LENGTH",
    "SET_CURRENT_CALL_REFERENCE", "AbisOM", "LR", "RL", "TEST", "CONTAINER_VALUE", "FORWARD",
    "SET", "GET_LAPV5_INFO", "LLC", "MAC", "IP", "TCP", "UDP", "FORMAT", "NONE", "COLUMN",
    "NEW_LEVEL", "SEPARATED_BY", "INAPNT", "USER_LAYER_ID", "INDENT", "MAPNT",
};

QString at(int line, int column)
{
    return QStringLiteral(" in file \"t.db\" at line %1 column %2").arg(line).arg(column);
}

bool testConstants(std::string_view name, uint32_t& value)
{
    if (name == "MT_REL") {
        value = 12;
        return true;
    }
    if (name == "END" || name == "MACRO_TOO") {
        value = 99;
        return true;
    }
    return false;
}

} // namespace

class TstLexer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { engine::lexer().setConstantLookup(nullptr); }

    void keywordNumbers();
    void tokens_data();
    void tokens();
    void constants();
    void directiveWithoutOperand_data();
    void directiveWithoutOperand();

private:
    LexResult lex(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        lextest::writeFile(path, text);
        return lexFile(path);
    }

    QTemporaryDir m_dir;
};

void TstLexer::keywordNumbers()
{
    QCOMPARE(int(std::size(kKeywords)), 132);
    QByteArray text;
    QString expected;
    for (int i = 0; i < 132; ++i) {
        const QByteArray kw(kKeywords[i]);
        QCOMPARE(QByteArray(engine::tok::keywordText(257 + i).data()), kw);
        if (kw.startsWith('#'))
            continue;
        text += kw + '\n';
        expected += QStringLiteral("%1 ").arg(257 + i);
    }
    QCOMPARE(int(engine::tok::HASH_INCLUDE), 326);
    QCOMPARE(int(engine::tok::HASH_DEFINE), 344);
    QCOMPARE(int(engine::tok::NUMBER), 389);
    QCOMPARE(int(engine::tok::STRING), 390);
    QCOMPARE(int(engine::tok::IDENT), 391);
    QCOMPARE(int(engine::tok::EQ), 392);
    QCOMPARE(int(engine::tok::NE), 393);

    const QString path = m_dir.filePath(QStringLiteral("kw.db"));
    lextest::writeFile(path, text);
    engine::reporter().take();
    engine::lexer().startLoad(engine::Lexer::splitLoadPath(path.toStdString()), nullptr);
    QString got;
    for (;;) {
        engine::TokenValue v;
        const int t = engine::lexer().next(v);
        if (t <= 0)
            break;
        got += QStringLiteral("%1 ").arg(t);
    }
    engine::lexer().finishLoad();
    QCOMPARE(engine::reporter().take().code, 0);
    QCOMPARE(got, expected);
}

void TstLexer::tokens_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");

    auto ok = [](const char* name, const QByteArray& text, const char* tokens) {
        QTest::newRow(name) << text << QString::fromLatin1(tokens) << 0 << QString();
    };
    auto bad = [](const char* name, const QByteArray& text, const char* tokens, int code,
                  const QString& error) {
        QTest::newRow(name) << text << QString::fromLatin1(tokens) << code << error;
    };

    ok("keyword case matters", "protocol PROTOCOL", "i:protocol k:PROTOCOL");
    ok("two equals join names", "a==b", "i:a == i:b");
    ok("one equals", "a=b", "i:a = i:b");
    ok("not equal", "a!=b", "i:a != i:b");
    ok("bang before a name", "!a", "! i:a");
    ok("single characters", "! % & ( ) * + , - . / : ; < = > [ ] ^ { | }",
       "! % & ( ) * + , - . / : ; < = > [ ] ^ { | }");
    ok("characters without blanks", "a(b)[c]{d};e,f", "i:a ( i:b ) [ i:c ] { i:d } ; i:e , i:f");
    ok("word characters", "_x#1 #foo a_B9", "i:_x#1 i:#foo i:a_B9");

    ok("hex upper", "0x1F", "n:31");
    ok("hex lower digits", "0X1f", "n:31");
    ok("hex ends at a non-digit", "0x1Fg", "n:31 i:g");
    ok("hex largest", "0xFFFFFFFF", "n:4294967295");
    ok("leading zero is decimal", "019", "n:19");
    ok("zero", "0 00", "n:0 n:0");
    ok("decimal then a name", "12G", "n:12 i:G");
    ok("decimal then x", "12x", "n:12 i:x");
    ok("largest number", "4294967295", "n:4294967295");
    ok("number then operator", "1+2", "n:1 + n:2");
    bad("0x and a blank", "w 0x 1", "i:w", 7014, "hexadecimal number expected" + at(1, 1));
    bad("0x at end of file", "0x", "", 7014, "hexadecimal number expected" + at(1, 0));
    bad("hex letter in decimal", "ab\n 12AB", "i:ab", 7005, "unexpected symbol" + at(1, 1));
    bad("lower hex letter in decimal", "12ab", "", 7005, "unexpected symbol" + at(1, 0));
    bad("one past the largest", "xy 4294967296", "i:xy", 7015, "number too big" + at(1, 1));
    bad("thirty digits", "123456789012345678901234567890", "", 7015, "number too big" + at(1, 0));
    bad("hex too big", "0x100000000", "", 7015, "number too big" + at(1, 0));

    ok("linked names", "a.b", "i:a . i:b");
    ok("linked underscore", "a._b", "i:a . i:_b");
    ok("blank before the dot", "a .^", "i:a . ^");
    bad("dot and digit", "  a.1", "", 7013, "linked identifier expected" + at(1, 3));
    bad("dot and caret", "a.^", "", 7013, "linked identifier expected" + at(1, 1));

    ok("slash star slash", "/*/ x", "i:x");
    ok("block comment", "a/* b\n * c */d", "i:a i:d");
    ok("stars inside a comment", "/***/e", "i:e");
    ok("line comment", "a // b c\nd", "i:a i:d");
    ok("line comment without line end", "x // last", "i:x");
    ok("slash alone", "a/b", "i:a / i:b");
    bad("file ends in a block comment", "q\n/* never", "i:q", 7011,
        "end of file reached inside comment" + at(1, 1));

    ok("empty string", "\"\"", "s:\"\"");
    ok("string keeps blanks", "\" a b \"", "s:\" a b \"");
    ok("escaped quote", "\"a\\\"b\"", "s:\"a\"b\"");
    ok("escaped backslash", "\"a\\\\b\"", "s:\"a\\b\"");
    ok("string of 512", '"' + QByteArray(512, 'x') + '"', nullptr);
    bad("string of 513", "w\n  \"" + QByteArray(513, 'x') + '"', "i:w", 7008,
        "text string too long" + at(2, 3));
    bad("backslash n", "\"a\\n\"", "", 7005, "unexpected symbol" + at(1, 1));
    bad("tab in a string", "x\n   \"abc\tq\"", "i:x", 7025, "tab inside text string" + at(2, 4));
    bad("line end in a string", "\"abc\nq\"", "", 7009,
        "end of string reached inside text string" + at(1, 1));
    bad("end of file in a string", "a \"abc", "i:a", 7010,
        "end of file reached inside text string" + at(1, 3));
    ok("byte 255 in a string", "\"a\xff\"", "s:\"a\xff\"");
    bad("byte 255 outside a string", "a \xff", "i:a", 7005, "unexpected symbol" + at(1, 1));

    ok("identifier of 60", QByteArray(60, 'a'), nullptr);
    bad("identifier of 61", "x\n" + QByteArray(61, 'a'), "i:x", 7007,
        "identifier too long" + at(2, 1));

    bad("dollar", "ab $", "i:ab", 7005, "unexpected symbol" + at(1, 1));
    bad("apostrophe", "'", "", 7005, "unexpected symbol" + at(1, 0));
    bad("question mark", "?", "", 7005, "unexpected symbol" + at(1, 0));
    bad("at sign", "@", "", 7005, "unexpected symbol" + at(1, 0));
    bad("backquote", "`", "", 7005, "unexpected symbol" + at(1, 0));
    bad("tilde", "~", "", 7005, "unexpected symbol" + at(1, 0));
    bad("backslash", "\\", "", 7005, "unexpected symbol" + at(1, 0));

    ok("CR LF is one line end", "a\r\nb\r\n", "i:a i:b");
    bad("CR LF counts lines once", "\r\n\r\n  bc 12AB", "i:bc", 7005,
        "unexpected symbol" + at(3, 3));
    bad("lone CR", "a\rb", "i:a", 7005, "unexpected symbol" + at(1, 1));
    ok("lone CR in a string", "\"a\rb\"", "s:\"a\rb\"");
    ok("byte 0 is skipped", QByteArray("a\0b", 3), "i:a i:b");
    bad("position after a string", "\"s\" 5 $", "s:\"s\" n:5", 7005,
        "unexpected symbol" + at(1, 1));
    ok("empty file", "", "");
}

void TstLexer::tokens()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, tokens);
    QFETCH(int, code);
    QFETCH(QString, error);

    const LexResult r = lex(text);
    if (tokens.isNull()) {
        // A single long token: NUMBER or STRING or IDENT of the written text.
        QCOMPARE(r.tokens.count(QLatin1Char(' ')), text.count(' '));
        QVERIFY(r.tokens.startsWith(text.startsWith('"') ? "s:" : "i:"));
        QCOMPARE(r.tokens.size(), text.size() + 2);
    } else {
        QCOMPARE(r.tokens, tokens);
    }
    QCOMPARE(r.code, code);
    QCOMPARE(r.text, error);
}

void TstLexer::constants()
{
    engine::lexer().setConstantLookup(testConstants);
    // A keyword wins over a constant; a constant is never linked.
    QCOMPARE(lex("MT_REL END x MT_REL.y").tokens, QStringLiteral("n:12 k:END i:x n:12 . i:y"));
    // A constant is no macro name, and it wins over a macro of the same name.
    QCOMPARE(lex("#define MACRO_TOO 5").code, 7026);
    engine::lexer().setConstantLookup(nullptr);
    QCOMPARE(lex("#define MACRO_TOO 5\nMACRO_TOO").tokens, QStringLiteral("n:5"));
    engine::lexer().setConstantLookup(testConstants);
    QCOMPARE(lex("MACRO_TOO").tokens, QStringLiteral("n:99"));
    engine::lexer().setConstantLookup(nullptr);
    QCOMPARE(lex("MT_REL").tokens, QStringLiteral("i:MT_REL"));
}

void TstLexer::directiveWithoutOperand_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QString msg = QStringLiteral("syntax rules violation");
    QTest::newRow("#include and a name") << QByteArray("a\n#include x") << msg + at(2, 10);
    QTest::newRow("#include at end of file") << QByteArray("#include") << msg + at(1, 1);
    QTest::newRow("#define and a number") << QByteArray("#define 5 6") << msg + at(1, 1);
    QTest::newRow("#define and a keyword") << QByteArray("#define END 6") << msg + at(1, 9);
    QTest::newRow("#define and a string") << QByteArray("#define \"s\" 6") << msg + at(1, 9);
    QTest::newRow("#define at end of file") << QByteArray("x #define") << msg + at(1, 3);
}

void TstLexer::directiveWithoutOperand()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const LexResult r = lex(text);
    QCOMPARE(r.code, 7026);
    QCOMPARE(r.text, error);
}

QTEST_GUILESS_MAIN(TstLexer)
#include "tst_lexer.moc"
