#include "error.h"

#include <QtTest>

using engine::Reporter;
using engine::TError;

namespace {

QString composed(int code)
{
    Reporter& r = engine::reporter();
    r.take();
    r.setCurrentFile("isup.db");
    r.setTokenPosition(12, 13);
    r.report(code);
    const engine::ReportedError e = r.take();
    if (e.code != code)
        return QStringLiteral("wrong code %1").arg(e.code);
    return QString::fromStdString(e.text);
}

} // namespace

class TstError : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { engine::reporter().take(); }

    void tableText_data();
    void tableText();
    void parserMessageReplacesTableText();
    void firstErrorWins();
    void takeClears();
    void errorTexts_data();
    void errorTexts();
    void longFileNameKeepsLineAndColumn();
    void dbLineIsZeroOutsideLoad();
};

void TstError::tableText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    const QString pos = QStringLiteral(" in file \"isup.db\" at line 12 column 13");
    const char* const rest[] = {
        "-", nullptr, nullptr, nullptr, "-", "unexpected symbol", "unexpected dot",
        "identifier too long", "text string too long", "end of string reached inside text string",
        "end of file reached inside text string", "end of file reached inside comment",
        "zero length text string", "linked identifier expected", "hexadecimal number expected",
        "number too big", "too much names declared", "name redefinition", "unknown identifier",
        "property expected", "parameter index too big", "value out of range", nullptr,
        "leading space in string", "string concluded by space", "tab inside text string",
        "syntax rules violation", nullptr, "invalid field type", "invalid codec", " ",
        "ERR_NO_FORWARDED_COMPONENT", "ERR_INVALID_FORWARDED_COMPONENT_TYPE",
        "INVALID FIELD LENGTH", "codec internal error", "",
    };
    for (int code = 7000; code <= 7035; ++code) {
        QString text;
        switch (code) {
        case 7001: text = QStringLiteral("unable to open input file \"isup.db\""); break;
        case 7002: text = QStringLiteral("unable to close input file \"isup.db\""); break;
        case 7003: text = QStringLiteral("memory allocation failed"); break;
        case 7022: text = QStringLiteral("unable to create protocol \"isup.db\""); break;
        case 7027: text = QString(); break;
        default: text = QString::fromLatin1(rest[code - 7000]) + pos; break;
        }
        QTest::newRow(qPrintable(QString::number(code))) << code << text;
    }
}

void TstError::tableText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(composed(code), text);
}

void TstError::parserMessageReplacesTableText()
{
    Reporter& r = engine::reporter();
    r.setCurrentFile("isup.db");
    r.setTokenPosition(12, 13);
    r.reportParser("syntax error");
    QCOMPARE(r.pending(), 7026);
    const engine::ReportedError e = r.take();
    QCOMPARE(e.code, 7026);
    QCOMPARE(e.text, std::string("syntax error in file \"isup.db\" at line 12 column 13"));
}

void TstError::firstErrorWins()
{
    Reporter& r = engine::reporter();
    r.setCurrentFile("isup.db");
    r.setTokenPosition(12, 13);
    r.report(7005);
    r.setTokenPosition(20, 1);
    r.report(7017);
    r.reportParser("syntax error");
    const engine::ReportedError e = r.take();
    QCOMPARE(e.code, 7005);
    QCOMPARE(e.text, std::string("unexpected symbol in file \"isup.db\" at line 12 column 13"));
}

void TstError::takeClears()
{
    Reporter& r = engine::reporter();
    r.report(7018);
    QCOMPARE(r.pending(), 7018);
    r.take();
    QCOMPARE(r.pending(), 0);
    const engine::ReportedError e = r.take();
    QCOMPARE(e.code, 0);
    QCOMPARE(e.text, std::string());
    r.report(7015);
    QCOMPARE(r.pending(), 7015);
}

void TstError::errorTexts_data()
{
    QTest::addColumn<bool>("nulls");
    QTest::addColumn<QByteArray>("where");
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QByteArray>("expWhere");
    QTest::addColumn<QByteArray>("expWhat");
    QTest::addColumn<QByteArray>("expExtra");
    QTest::newRow("null where and what give Unknown, null extra empty")
        << true << QByteArray() << QByteArray() << QByteArray() << QByteArray("Unknown")
        << QByteArray("Unknown") << QByteArray();
    const QByteArray long250(250, 'w');
    QTest::newRow("250-character texts keep 199")
        << false << long250 << long250 << long250 << long250.left(199) << long250.left(199)
        << long250.left(199);
    // 198 ASCII characters, then a two-byte sequence that straddles the limit.
    const QByteArray utf8 = QByteArray(198, 'a') + "\xc3\xa9" + "b";
    QTest::newRow("cut never splits a UTF-8 sequence")
        << false << QByteArray("x") << utf8 << QByteArray() << QByteArray("x")
        << QByteArray(198, 'a') << QByteArray();
}

void TstError::errorTexts()
{
    QFETCH(bool, nulls);
    QFETCH(QByteArray, where);
    QFETCH(QByteArray, what);
    QFETCH(QByteArray, extra);
    QFETCH(QByteArray, expWhere);
    QFETCH(QByteArray, expWhat);
    QFETCH(QByteArray, expExtra);
    const TError e = nulls ? TError(1, nullptr, nullptr, 7005, nullptr)
                           : TError(1, where.constData(), what.constData(), 7005,
                                    extra.isEmpty() ? nullptr : extra.constData());
    QCOMPARE(QByteArray(e.where()), expWhere);
    QCOMPARE(QByteArray(e.what()), expWhat);
    QCOMPARE(QByteArray(e.extra()), expExtra);
    QCOMPARE(e.code(), 1);
    QCOMPARE(e.data(), intptr_t(7005));
    const std::exception& base = e;
    QCOMPARE(QByteArray(base.what()), expWhat);

    const TError viaViews(0, std::string_view(where.constData(), size_t(where.size())),
                          std::string_view(what.constData(), size_t(what.size())));
    if (!nulls)
        QCOMPARE(QByteArray(viaViews.what()), expWhat);
}

void TstError::longFileNameKeepsLineAndColumn()
{
    Reporter& r = engine::reporter();
    r.setCurrentFile(std::string(246, 'd') + "x.db");
    r.setTokenPosition(12, 13);
    r.report(7017);
    const std::string text = r.take().text;
    const TError e(1, "parser", text, 7017);
    const std::string what = e.what();
    QCOMPARE(what.size(), size_t(199));
    QCOMPARE(what, text);
    QVERIFY(what.starts_with("name redefinition in file \"..."));
    QVERIFY(what.ends_with("x.db\" at line 12 column 13"));

    r.setCurrentFile(std::string(250, 'o'));
    r.report(7001);
    const std::string open = r.take().text;
    QCOMPARE(open.size(), size_t(199));
    QVERIFY(open.starts_with("unable to open input file \"..."));
    QVERIFY(open.ends_with("oo\""));
}

void TstError::dbLineIsZeroOutsideLoad()
{
    QCOMPARE(engine::CurrentDBLine(), 0);
    engine::reporter().setCurrentDbLine(12);
    QCOMPARE(engine::CurrentDBLine(), 12);
    engine::reporter().setCurrentDbLine(0);
}

QTEST_APPLESS_MAIN(TstError)
#include "tst_error.moc"
