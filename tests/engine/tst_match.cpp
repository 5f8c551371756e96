#include "match.h"

#include <QtTest>

#include <string>

class TstMatch : public QObject {
    Q_OBJECT

private slots:
    void list_data();
    void list();
    void wildcard_data();
    void wildcard();
    void listIsCutAtLimit();
    void pathologicalPatternCompletes();
    void numberPatternByStoredLength();
};

void TstMatch::list_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("1* matches 12") << "1*,3?" << "12" << true;
    QTest::newRow("3? matches 34") << "1*,3?" << "34" << true;
    QTest::newRow("3? needs one more character") << "1*,3?" << "3" << false;
    QTest::newRow("neither part matches 4") << "1*,3?" << "4" << false;
    QTest::newRow("-1 behaves as 1") << "-1" << "1" << true;
    QTest::newRow("-1 never matches the text -1") << "-1" << "-1" << false;
    QTest::newRow("blank runs digit groups together") << "1 2" << "12" << true;
    QTest::newRow("* matches the empty text") << "*" << "" << true;
    QTest::newRow("? needs a character") << "?" << "" << false;
    QTest::newRow("only commas: no parts") << ",," << "" << false;
    QTest::newRow("empty list matches nothing") << "" << "" << false;
    QTest::newRow("empty parts skipped") << ",,7,," << "7" << true;
    QTest::newRow("case-sensitive") << "a*" << "A" << false;
    QTest::newRow("whole text, not a prefix") << "12" << "123" << false;
    QTest::newRow("whole text, not a suffix") << "23" << "123" << false;
    QTest::newRow("later part matches") << "5,6,200" << "200" << true;
    QTest::newRow("blank after comma skipped") << "100, 200" << "200" << true;
}

void TstMatch::list()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    const std::string l = list.toStdString();
    const std::string t = text.toStdString();
    QCOMPARE(engine::matchList(l, t), matches);
}

void TstMatch::wildcard_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("literal") << "123" << "123" << true;
    QTest::newRow("trailing * takes the rest") << "12*" << "12345" << true;
    QTest::newRow("leading *") << "*45" << "12345" << true;
    QTest::newRow("* in the middle backtracks") << "1*3*5" << "1233345" << true;
    QTest::newRow("* retries after a false start") << "*ab" << "aab" << true;
    QTest::newRow("* cannot rescue a wrong end") << "1*4" << "12345" << false;
    QTest::newRow("? counts characters") << "1??4" << "1234" << true;
    QTest::newRow("? too many") << "1???4" << "1234" << false;
    QTest::newRow("*? needs at least one") << "*?" << "" << false;
    QTest::newRow("?* takes one or more") << "?*" << "9" << true;
    QTest::newRow("** is *") << "**" << "" << true;
    QTest::newRow("skipped characters only") << " - " << "" << true;
    QTest::newRow("skips inside after *") << "*- 5" << "45" << true;
    QTest::newRow("text blank is not skipped") << "12" << "1 2" << false;
    QTest::newRow("empty part against text") << "" << "1" << false;
    QTest::newRow("comma is literal inside a part") << "1,2" << "1,2" << true;
}

void TstMatch::wildcard()
{
    QFETCH(QString, part);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    const std::string p = part.toStdString();
    const std::string t = text.toStdString();
    QCOMPARE(engine::matchWildcard(p, t), matches);
}

void TstMatch::listIsCutAtLimit()
{
    // The part "7" starts at the limit and is cut off; "8" ends exactly at it.
    std::string list(engine::kMatchListLimit - 2, ',');
    list += "8,7";
    QCOMPARE(engine::matchList(list, "8"), true);
    QCOMPARE(engine::matchList(list, "7"), false);
}

void TstMatch::pathologicalPatternCompletes()
{
    // A recursive matcher would take exponential time here.
    std::string pattern;
    while (pattern.size() < engine::kMatchListLimit)
        pattern += pattern.size() % 2 == 0 ? '*' : '?';
    const std::string digits(51, '5');
    QCOMPARE(engine::matchList(pattern, digits), false);
    QCOMPARE(engine::matchList(pattern.substr(0, 102), digits), true);
    QCOMPARE(engine::matchList(pattern.substr(0, 104), digits), false);
}

void TstMatch::numberPatternByStoredLength()
{
    // A 50-character number pattern in a buffer without a terminator.
    char stored[50];
    for (char& c : stored)
        c = '9';
    stored[49] = '*';
    const std::string_view pattern(stored, sizeof stored);
    QCOMPARE(engine::matchList(pattern, std::string(49, '9')), true);
    QCOMPARE(engine::matchList(pattern, std::string(48, '9')), false);
    QCOMPARE(engine::matchList(pattern.substr(0, 10), std::string(9, '9') + "123"), false);
    QCOMPARE(engine::matchList(pattern.substr(0, 10), std::string(10, '9')), true);
}

QTEST_APPLESS_MAIN(TstMatch)
#include "tst_match.moc"
