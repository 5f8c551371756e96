// #define and #include: macro expansion and its limits, the include search, the file
// stack and its limits, and that a failed load leaves no file open.

#include "lexrun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cstdio>

using lextest::lexFile;
using lextest::LexResult;
using lextest::writeFile;

namespace {

QString at(const char* file, int line, int column)
{
    return QStringLiteral(" in file \"%1\" at line %2 column %3")
        .arg(QLatin1String(file))
        .arg(line)
        .arg(column);
}

int failingClose(std::FILE* file)
{
    std::fclose(file);
    return EOF;
}

} // namespace

class TstPreprocessor : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_fds = lextest::openFdCount();
    }
    void cleanup()
    {
        engine::lexer().setCloseFunction(nullptr);
        QCOMPARE(engine::lexer().openFiles(), std::size_t(0));
        QCOMPARE(lextest::openFdCount(), m_fds);
    }

    void defines_data();
    void defines();
    void macroErrors_data();
    void macroErrors();
    void expansionSwitch();
    void macrosPersistAcrossLoads();
    void macroNameClearedByNextLoad();

    void splitLoadPath_data();
    void splitLoadPath();
    void includeSearch_data();
    void includeSearch();
    void errorInIncludeNamesIt();
    void includeFromMacroBody();
    void mainFileWithoutDirectory();
    void notRegularFiles_data();
    void notRegularFiles();
    void nestingLimit();
    void closeFailure();
    void statementLine();
    // Fills the process's macro table: keep it last.
    void macroTableLimit();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    LexResult lex(const QByteArray& text)
    {
        writeFile(path(QStringLiteral("t.db")), text);
        return lexFile(path(QStringLiteral("t.db")));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_fds = 0;
};

void TstPreprocessor::defines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("tokens");
    auto row = [](const char* name, const QByteArray& text, const QString& tokens) {
        QTest::newRow(name) << text << tokens;
    };
    row("body gives its tokens", "#define OCTET 16\nLENGTH : OCTET ;", "k:LENGTH : n:16 ;");
    row("body of several tokens", "#define PAIR a, \"b\"\n[PAIR]", "[ i:a , s:\"b\" ]");
    row("leading blanks and tabs skipped", "#define T \t  7\nT", "n:7");
    row("empty body", "#define E\nx E y", "i:x i:y");
    row("body ends the name", "#define A 1\nA;A", "n:1 ; n:1");
    row("nested, defined after use site", "#define A B C\n#define B 1\nA", "n:1 i:C");
    row("same macro twice in a body", "#define B 1\n#define A B B\nA", "n:1 n:1");
    row("one macro after another", "#define B 2\n#define A B\nA A", "n:2 n:2");
    row("redefinition", "#define A 1\nA\n#define A 2\nA", "n:1 n:2");
    row("// on the define line comments out the rest of the use line",
        "#define A 5 // five\nx A y\nz", "i:x n:5 i:z");
    row("body ends at CR LF", "#define A 3\r\nA\r\n", "n:3");
    row("define inside a body", "#define D #define X 4\nD\nX", "n:4");
    row("linked name in a body", "#define P a.b\nP", "i:a . i:b");
    row("body of 255", "#define L " + QByteArray("a ").repeated(127) + "b\nL",
        QStringLiteral("i:a ").repeated(127) + "i:b");
}

void TstPreprocessor::defines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, tokens);
    const LexResult r = lex(text);
    QCOMPARE(r.text, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.tokens, tokens);
}

void TstPreprocessor::macroErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("extra");

    QTest::newRow("error inside a body names the macro")
        << QByteArray("#define BAD 12AB\nx BAD") << 7005 << "unexpected symbol" + at("t.db", 2, 3)
        << "BAD";
    QTest::newRow("the last macro expanded stays the extra")
        << QByteArray("#define A 1\nA $") << 7005 << "unexpected symbol" + at("t.db", 2, 1)
        << "A";
    // Pushed-back characters take columns below the macro name's, as the push-back counts.
    QTest::newRow("direct recursion")
        << QByteArray("#define R x R\nR ;") << 7026 << "syntax rules violation" + at("t.db", 2, 0)
        << "R";
    QTest::newRow("indirect recursion")
        << QByteArray("#define P Q\n#define Q P\nP ;") << 7026
        << "syntax rules violation" + at("t.db", 3, -1) << "P";
    QTest::newRow("body of 256")
        << QByteArray("#define LONG " + QByteArray(256, '1') + "\n") << 7008
        << "text string too long" + at("t.db", 1, 9) << "";
    // Three nested bodies of 255 would need 766 entries of push-back.
    const QByteArray spaces(254, ' ');
    QTest::newRow("push-back over 600")
        << QByteArray("#define C D" + spaces + "\n#define B C" + spaces + "\n#define A B" +
                      spaces + "\nA")
        << 7008 << "text string too long" + at("t.db", 4, -509) << "C";
}

void TstPreprocessor::macroErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QString, extra);
    const LexResult r = lex(text);
    QCOMPARE(r.code, code);
    QCOMPARE(r.text, error);
    QCOMPARE(r.extra, extra);
}

void TstPreprocessor::expansionSwitch()
{
    writeFile(path(QStringLiteral("t.db")),
              "#define OCTET 8\nINITIALIZATIONS OCTET \"x\" END OCTET");
    // The parser switches expansion off after INITIALIZATIONS and on before its END.
    const LexResult r = lexFile(path(QStringLiteral("t.db")), nullptr, [](int token) {
        if (token == engine::tok::INITIALIZATIONS)
            engine::lexer().setExpansion(false);
        if (token == engine::tok::STRING)
            engine::lexer().setExpansion(true);
    });
    QCOMPARE(r.tokens, QStringLiteral("k:INITIALIZATIONS i:OCTET s:\"x\" k:END n:8"));
    // Every load starts with expansion on.
    engine::lexer().setExpansion(false);
    QCOMPARE(lex("#define OCTET 8\nOCTET").tokens, QStringLiteral("n:8"));
}

void TstPreprocessor::macrosPersistAcrossLoads()
{
    QCOMPARE(lex("#define KEEP 42\n").code, 0);
    QCOMPARE(lex("KEEP").tokens, QStringLiteral("n:42"));
    // A failed load keeps what it defined.
    QCOMPARE(lex("#define KEPT 43\n$").code, 7005);
    QCOMPARE(lex("KEPT").tokens, QStringLiteral("n:43"));
}

void TstPreprocessor::macroNameClearedByNextLoad()
{
    QCOMPARE(lex("#define M 1\nM $").extra, QStringLiteral("M"));
    const LexResult r = lex("$");
    QCOMPARE(r.code, 7005);
    QCOMPARE(r.extra, QString());
}

void TstPreprocessor::macroTableLimit()
{
    const std::size_t before = engine::lexer().macroCount();
    QVERIFY(before < engine::Lexer::kMaxMacros);
    QByteArray fill;
    for (std::size_t i = before; i < engine::Lexer::kMaxMacros; ++i)
        fill += "#define FILL" + QByteArray::number(qulonglong(i)) + " 1\n";
    // A full table still takes new bodies for existing names.
    fill += "#define FILL" + QByteArray::number(qulonglong(before)) + " 2\n";
    QCOMPARE(lex(fill + "FILL" + QByteArray::number(qulonglong(before))).tokens,
             QStringLiteral("n:2"));
    QCOMPARE(engine::lexer().macroCount(), engine::Lexer::kMaxMacros);
    const LexResult r = lex("x\n#define ONE_MORE 1\n");
    QCOMPARE(r.code, 7016);
    QCOMPARE(r.text, "too much names declared" + at("t.db", 2, 9));
    QCOMPARE(engine::lexer().macroCount(), engine::Lexer::kMaxMacros);
}

void TstPreprocessor::splitLoadPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("bare name") << "isup.db" << "" << "isup.db";
    QTest::newRow("relative") << "db/ss7/isup.db" << "db/ss7/" << "isup.db";
    QTest::newRow("absolute") << "/opt/zr/isup.db" << "/opt/zr/" << "isup.db";
    QTest::newRow("backslash is a name character") << "a\\b/c\\d.db" << "a\\b/" << "c\\d.db";
    QTest::newRow("trailing slash") << "dir/" << "dir/" << "";
}

void TstPreprocessor::splitLoadPath()
{
    QFETCH(QString, path);
    QFETCH(QString, directory);
    QFETCH(QString, fileName);
    const engine::LoadPath p = engine::Lexer::splitLoadPath(path.toStdString());
    QCOMPARE(QString::fromStdString(p.directory), directory);
    QCOMPARE(QString::fromStdString(p.fileName), fileName);
}

void TstPreprocessor::includeSearch_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("includePath");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");

    QTest::newRow("beside the main file") << "d/m.db" << QString() << "i:m1 i:beside i:m2" << 0
                                          << QString();
    QTest::newRow("main file's directory before the include path")
        << "d/m.db" << "p1/;p2/" << "i:m1 i:beside i:m2" << 0 << QString();
    QTest::newRow("include path in order, empty pieces skipped")
        << "e/m.db" << ";p1/;;p2/" << "i:e1 i:p2only i:e2" << 0 << QString();
    QTest::newRow("a directory of that name is passed over")
        << "g/m.db" << "p1/" << "i:onp1" << 0 << QString();
    QTest::newRow("prefix is put in front of the name")
        << "e/m.db" << "p2" << "i:e1" << 7001 << "unable to open input file \"only.db\"";
    QTest::newRow("nested include found in the main file's directory")
        << "n/m.db" << QString() << "i:fromN i:fromNsub i:fromNtop" << 0 << QString();
    QTest::newRow("missing include stops reading")
        << "x/m.db" << QString() << "i:before" << 7001 << "unable to open input file \"x.db\"";
    QTest::newRow("error after the include is in the main file")
        << "a/m.db" << QString() << "i:one i:two" << 7005
        << "unexpected symbol" + at("m.db", 2, 1);
    QTest::newRow("missing main file") << "none/m.db" << QString() << "" << 7001
                                       << "unable to open input file \"m.db\"";
}

void TstPreprocessor::includeSearch()
{
    QFETCH(QString, main);
    QFETCH(QString, includePath);
    QFETCH(QString, tokens);
    QFETCH(int, code);
    QFETCH(QString, error);

    writeFile(path("d/m.db"), "m1 #include \"i.db\" m2");
    writeFile(path("d/i.db"), "beside");
    writeFile(path("p1/i.db"), "onp1");
    writeFile(path("p2/i.db"), "onp2");
    writeFile(path("e/m.db"), "e1 #include \"only.db\" e2");
    writeFile(path("p2/only.db"), "p2only");
    writeFile(path("n/m.db"), "#include \"sub/a.db\" fromNtop");
    writeFile(path("n/sub/a.db"), "#include \"b.db\"\nfromNsub");
    writeFile(path("n/b.db"), "fromN");
    writeFile(path("n/sub/b.db"), "fromSub");
    writeFile(path("x/m.db"), "before #include \"x.db\" after");
    writeFile(path("a/m.db"), "#include \"a.db\"\ntwo $");
    writeFile(path("a/a.db"), "one");
    writeFile(path("g/m.db"), "#include \"i.db\"");
    QVERIFY(QDir().mkpath(path("g/i.db")));

    // Include path entries are taken as written, so give them absolute.
    QStringList pieces = includePath.split(QLatin1Char(';'));
    for (QString& piece : pieces) {
        if (!piece.isEmpty())
            piece = m_dir->path() + QLatin1Char('/') + piece;
    }
    const QByteArray absolute = pieces.join(QLatin1Char(';')).toLocal8Bit();
    const LexResult r =
        lexFile(path(main), includePath.isNull() ? nullptr : absolute.constData());
    QCOMPARE(r.tokens, tokens);
    QCOMPARE(r.code, code);
    QCOMPARE(r.text, error);
}

void TstPreprocessor::errorInIncludeNamesIt()
{
    QByteArray inc;
    for (int line = 1; line < 12; ++line)
        inc += "w" + QByteArray::number(line) + "\n";
    inc += "  last 0x;\n";
    writeFile(path("inc.db"), inc);
    writeFile(path("m.db"), "first\n#include \"inc.db\"\nnever");
    const LexResult r = lexFile(path("m.db"));
    QCOMPARE(r.code, 7014);
    QCOMPARE(r.text, "hexadecimal number expected" + at("inc.db", 12, 3));
    QVERIFY(!r.tokens.contains("never"));
}

void TstPreprocessor::includeFromMacroBody()
{
    writeFile(path("i.db"), "inside");
    writeFile(path("bad.db"), "w $");
    writeFile(path("m.db"), "#define INC #include \"i.db\" after\nINC last");
    LexResult r = lexFile(path("m.db"));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.tokens, QStringLiteral("i:inside i:after i:last"));
    // The body's expansion is still open while the include is read.
    writeFile(path("m.db"), "#define BAD #include \"bad.db\"\nBAD");
    r = lexFile(path("m.db"));
    QCOMPARE(r.code, 7005);
    QCOMPARE(r.text, "unexpected symbol" + at("bad.db", 1, 1));
    QCOMPARE(r.extra, QStringLiteral("BAD"));
}

void TstPreprocessor::mainFileWithoutDirectory()
{
    writeFile(path("m.db"), "#include \"i.db\" z");
    writeFile(path("i.db"), "here");
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const LexResult r = lexFile(QStringLiteral("m.db"));
    QDir::setCurrent(old);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.tokens, QStringLiteral("i:here i:z"));
}

void TstPreprocessor::notRegularFiles_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("error");
    QTest::newRow("FIFO as include") << "fifo.db" << "unable to open input file \"pipe\"";
    QTest::newRow("directory as include") << "dir.db" << "unable to open input file \"sub\"";
    QTest::newRow("device as include") << "dev.db" << "unable to open input file \"/dev/zero\"";
    QTest::newRow("FIFO as main file") << "pipe" << "unable to open input file \"pipe\"";
    QTest::newRow("directory as main file") << "sub" << "unable to open input file \"sub\"";
}

void TstPreprocessor::notRegularFiles()
{
    QFETCH(QString, main);
    QFETCH(QString, error);
    QCOMPARE(::mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
    QVERIFY(QDir().mkpath(path("sub")));
    writeFile(path("fifo.db"), "#include \"pipe\"");
    writeFile(path("dir.db"), "#include \"sub\"");
    writeFile(path("dev.db"), "#include \"/dev/zero\"");
    const LexResult r = lexFile(path(main), "/");
    QCOMPARE(r.code, 7001);
    QCOMPARE(r.text, error);
}

void TstPreprocessor::nestingLimit()
{
    // f1 is the main file; f(i) includes f(i+1); the last one says "deep".
    auto build = [this](int files) {
        for (int i = 1; i < files; ++i)
            writeFile(path(QStringLiteral("f%1.db").arg(i)),
                      "#include \"f" + QByteArray::number(i + 1) + ".db\"\n");
        writeFile(path(QStringLiteral("f%1.db").arg(files)), "deep");
    };
    build(128);
    LexResult r = lexFile(path("f1.db"));
    QCOMPARE(r.code, 0);
    QCOMPARE(r.tokens, QStringLiteral("i:deep"));

    build(129);
    r = lexFile(path("f1.db"));
    QCOMPARE(r.code, 7001);
    QCOMPARE(r.text, QStringLiteral("unable to open input file \"f129.db\""));

    writeFile(path("self.db"), "s #include \"self.db\"");
    r = lexFile(path("self.db"));
    QCOMPARE(r.code, 7001);
    QCOMPARE(r.text, QStringLiteral("unable to open input file \"self.db\""));
    QCOMPARE(r.tokens.count("i:s"), 128);
}

void TstPreprocessor::closeFailure()
{
    writeFile(path("i.db"), "x");
    writeFile(path("m.db"), "#include \"i.db\" y");
    engine::lexer().setCloseFunction(failingClose);
    const LexResult r = lexFile(path("m.db"));
    QCOMPARE(r.tokens, QStringLiteral("i:x"));
    QCOMPARE(r.code, 7002);
    QCOMPARE(r.text, QStringLiteral("unable to close input file \"i.db\""));
}

void TstPreprocessor::statementLine()
{
    writeFile(path("i.db"), "\n\nin1 in2");
    writeFile(path("m.db"), "a\nb #include \"i.db\" c\nd");
    engine::Lexer& lx = engine::lexer();
    engine::reporter().take();
    lx.startLoad(engine::Lexer::splitLoadPath(path("m.db").toStdString()), nullptr);
    QStringList seen;
    engine::TokenValue v;
    while (lx.next(v) > 0) {
        seen << QStringLiteral("%1@%2").arg(QString::fromStdString(v.text)).arg(engine::CurrentDBLine());
        if (v.text == "b" || v.text == "in1")
            lx.markStatement();
    }
    lx.finishLoad();
    QCOMPARE(engine::reporter().take().code, 0);
    QCOMPARE(engine::CurrentDBLine(), 0);
    // The include has its own statement line; the main file's comes back after it.
    QCOMPARE(seen.join(' '), QStringLiteral("a@0 b@0 in1@0 in2@3 c@2 d@2"));
}

QTEST_GUILESS_MAIN(TstPreprocessor)
#include "tst_preprocessor.moc"
