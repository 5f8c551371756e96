// The list texts between the filter setup and the widgets: escaped names, plain codes.

#include "filterlisttext.h"

#include <QRandomGenerator>
#include <QtTest>

// joinNames() and splitNames() have to be inverses for lists with at least one name, since a part
// stores its names as one comma-separated text. Commas and backslashes inside a name are escaped
// with a backslash. Codes are numbers, so their pair of functions works without escapes and may
// trim and drop pieces.
class TestFilterListText : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void splitLeavesOtherBackslashes_data();
    void splitLeavesOtherBackslashes();
    void randomRoundTrip();
    void codes_data();
    void codes();
    void joinedCodes();
};

void TestFilterListText::names_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain names stay readable") << QStringList{"SETUP", "ALERTING", "Normal call clearing"}
                                               << "SETUP,ALERTING,Normal call clearing";
    QTest::newRow("a comma inside a name") << QStringList{"a,b", "c"} << "a\\,b,c";
    QTest::newRow("a backslash inside a name") << QStringList{"a\\b", "c"} << "a\\\\b,c";
    // The name is a backslash and a comma after "a". The backslash is doubled and the comma gets
    // its own backslash, which makes three backslashes and a comma; the next comma is the
    // separator before "x".
    QTest::newRow("backslash then comma") << QStringList{"a\\,", "x"} << "a\\\\\\,,x";
    QTest::newRow("a trailing backslash") << QStringList{"x", "a\\"} << "x,a\\\\";
    // An empty text splits into one empty name, not into an empty list. Code that needs "no names"
    // can't get it from splitNames("").
    QTest::newRow("one empty name") << QStringList{""} << "";
    // Two separators make three names. Dropping the empty ones would shift later names against
    // their codes.
    QTest::newRow("empty names keep their places") << QStringList{"", "", ""} << ",,";
    QTest::newRow("an empty name between two") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("non-ASCII") << QStringList{"Réseau, indisponible", "ß"} << "Réseau\\, indisponible,ß";
    QTest::newRow("the causes of the ISUP codec") << QStringList{"Normal, unspecified", "Resource unavailable, unspecified"}
                                                  << "Normal\\, unspecified,Resource unavailable\\, unspecified";
}

void TestFilterListText::names()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QCOMPARE(joinNames(names), text);
    QCOMPARE(splitNames(text), names);
}

// A backslash escapes a comma or another backslash. Before any other character, or at the end of
// the text, it stays as an ordinary character. These texts are not what joinNames() would write,
// so they are checked in one direction.
void TestFilterListText::splitLeavesOtherBackslashes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("before another character") << "a\\b,c" << QStringList{"a\\b", "c"};
    QTest::newRow("at the end") << "a,b\\" << QStringList{"a", "b\\"};
    QTest::newRow("alone") << "\\" << QStringList{"\\"};
    QTest::newRow("after an escape") << "a\\,\\x" << QStringList{"a,\\x"};
}

void TestFilterListText::splitLeavesOtherBackslashes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(splitNames(text), names);
}

void TestFilterListText::randomRoundTrip()
{
    const QStringList pieces{",", "\\", "a", "é", ""};
    // The fixed seed makes each run build the same 2000 lists, so a reported round number can be
    // reproduced.
    QRandomGenerator rng(20040108);
    for (int round = 0; round < 2000; ++round) {
        QStringList names;
        // bounded(6) gives 0 to 5, so a list has one to six names. A list of zero names is left
        // out because an empty text reads back as one empty name.
        const int count = 1 + int(rng.bounded(6));
        for (int i = 0; i < count; ++i) {
            QString name;
            // Zero to four pieces form a name, and the empty piece adds nothing, so empty names
            // turn up often beside runs of commas and backslashes.
            const int length = int(rng.bounded(5));
            for (int k = 0; k < length; ++k)
                name += pieces.at(int(rng.bounded(pieces.size())));
            names.append(name);
        }
        const QString text = joinNames(names);
        if (splitNames(text) != names)
            QFAIL(qPrintable(QStringLiteral("round %1: %2 -> %3").arg(round).arg(names.join(QLatin1Char('|')), text)));
    }
}

void TestFilterListText::codes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("plain") << "1,5,69" << QStringList{"1", "5", "69"};
    // Unlike names, codes lose their surrounding blanks and empty pieces. "x" stays: splitting
    // does not check that a piece is a number.
    QTest::newRow("blanks trimmed, empties dropped") << "1, 5,,x" << QStringList{"1", "5", "x"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("only commas and blanks") << " , ," << QStringList{};
}

void TestFilterListText::codes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(splitCodes(text), pieces);
}

void TestFilterListText::joinedCodes()
{
    QCOMPARE(joinCodes({1, 47, 1000}), QStringLiteral("1,47,1000"));
    // The largest 32-bit unsigned value must not pass through a signed type, which would print it
    // as -1.
    QCOMPARE(joinCodes({4294967295u}), QStringLiteral("4294967295"));
    QVERIFY(joinCodes({}).isEmpty());
}

QTEST_APPLESS_MAIN(TestFilterListText)
#include "tst_filterlisttext.moc"
