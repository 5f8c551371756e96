// Codec::Dss1Filter: its keys, what each value writes into the DssFilter record and the
// no-filter flag.

#include "frontfixture.h"

#include "Decoder.h"
#include "Dss1Filter.h"

#include "dss.h"
#include "dssfilter.h"

#include <QtTest>

#include <memory>

using dss::DssFilter;

namespace {

// The defaults describe a fresh filter, with -1 for any TEI or call reference, so a row names just
// its differences. Rows fill the members by position, so a new member belongs at the end.
struct Expected {
    int tei = -1;
    int cic = -1;
    QByteArray cgpn;
    QByteArray cdpn;
    QList<int> messagesOn; // empty: all on
    bool noFilter = true;
    bool cvActive = false;
};

} // namespace

// QTest stores column values through the meta-type system, so the struct must be declared to it
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Expected)

class TstDssSettings : public QObject {
    Q_OBJECT

private slots:
    void keys();
    void values_data();
    void values();
    void cvList();
    void patternsCut();
};

void TstDssSettings::keys()
{
    dss::DSS root;
    Codec::Dss1Filter filter(&root);
    QCOMPARE(filter.getFields(),
             (QStringList{"tei", "cic", "cgpn", "cdpn", "messages", "cv", "show_unknown_cv"}));
    QVERIFY(filter.getField("tei").isNull());
    // An unknown key is refused whatever its value and leaves nothing to read back.
    QVERIFY(!filter.setField("skip_fisu", "0"));
    QVERIFY(!filter.setField("skip_fisu", "1"));
    QVERIFY(filter.getField("skip_fisu").isNull());
    QVERIFY(filter.setField("show_unknown_cv", "1"));
    QCOMPARE(filter.getField("show_unknown_cv"), QStringLiteral("1"));
    // The conversion gives the filter's own record, not a copy. Storing show_unknown_cv above must
    // have left it at its defaults.
    const DssFilter& s = *static_cast<DssFilter*>(filter);
    QCOMPARE(s.noFilter, 1);
    QCOMPARE(s.tei, -1);
    QCOMPARE(s.callReference, -1);
}

// The first non-empty tei, cic, cgpn, cdpn or messages value clears noFilter, and a later empty
// value resets the criterion but not the flag. The cv keys stay outside the record and do not
// touch it.
void TstDssSettings::values_data()
{
    QTest::addColumn<QStringList>("settings"); // key=value pairs in order
    QTest::addColumn<Expected>("expected");
    QTest::newRow("fresh") << QStringList{} << Expected{};
    QTest::newRow("tei -1: any, flag cleared") << QStringList{"tei=-1"} << Expected{-1, -1, {}, {}, {}, false};
    QTest::newRow("tei empty: any, flag kept") << QStringList{"tei="} << Expected{};
    QTest::newRow("tei 5") << QStringList{"tei=5"} << Expected{5, -1, {}, {}, {}, false};
    // Text that is no number becomes 0, which selects TEI 0 and is not the same as -1 for any.
    QTest::newRow("tei x reads as 0") << QStringList{"tei=x"} << Expected{0, -1, {}, {}, {}, false};
    QTest::newRow("cic empty, then 3") << QStringList{"cic=", "cic=3"} << Expected{-1, 3, {}, {}, {}, false};
    QTest::newRow("cgpn empty") << QStringList{"cgpn="} << Expected{};
    QTest::newRow("cdpn 123*") << QStringList{"cdpn=123*"} << Expected{-1, -1, {}, "123*", {}, false};
    QTest::newRow("cdpn set, then empty: the flag stays cleared")
        << QStringList{"cdpn=1", "cdpn="} << Expected{-1, -1, {}, {}, {}, false};
    QTest::newRow("messages empty") << QStringList{"messages="} << Expected{};
    QTest::newRow("messages 5,69") << QStringList{"messages=5,69"} << Expected{-1, -1, {}, {}, {5, 69}, false};
    // 300 lies outside the 256 switches and x is no number; both are dropped, leaving type 1 on.
    // Unlike with tei, x does not turn into 0 here.
    QTest::newRow("messages 1,300,x") << QStringList{"messages=1,300,x"} << Expected{-1, -1, {}, {}, {1}, false};
    QTest::newRow("messages 5, then empty: all on, flag stays cleared")
        << QStringList{"messages=5", "messages="} << Expected{-1, -1, {}, {}, {}, false};
    // The flag stays set while the cause list is active, so noFilter alone does not tell that
    // nothing is filtered.
    QTest::newRow("cv keeps the flag") << QStringList{"cv=16,31"} << Expected{-1, -1, {}, {}, {}, true, true};
    QTest::newRow("show_unknown_cv changes nothing") << QStringList{"show_unknown_cv=1"} << Expected{};
}

void TstDssSettings::values()
{
    QFETCH(QStringList, settings);
    QFETCH(Expected, expected);
    dss::DSS root;
    Codec::Dss1Filter filter(&root);
    for (const QString& kv : settings) {
        // Splits at the first equals sign; with "tei=" the value is an empty string.
        const qsizetype eq = kv.indexOf('=');
        QVERIFY(filter.setField(kv.left(eq), kv.mid(eq + 1)));
        // The text is returned as it was given, even where the record holds something else: tei=x
        // reads back as x though the record has 0.
        QCOMPARE(filter.getField(kv.left(eq)), kv.mid(eq + 1));
    }
    const DssFilter& s = *static_cast<DssFilter*>(filter);
    QCOMPARE(s.tei, expected.tei);
    QCOMPARE(s.callReference, expected.cic);
    QCOMPARE(QByteArray(s.callingNumberPattern().data(), qsizetype(s.callingNumberPattern().size())), expected.cgpn);
    QCOMPARE(QByteArray(s.calledNumberPattern().data(), qsizetype(s.calledNumberPattern().size())), expected.cdpn);
    // Checks all 256 switches, so one that is wrongly left on is found as well as one that is
    // missing.
    for (int t = 0; t < 256; ++t) {
        const bool on = expected.messagesOn.isEmpty() || expected.messagesOn.contains(t);
        QVERIFY2(bool(s.messageSwitches[std::size_t(t)]) == on, qPrintable(QString::number(t)));
    }
    QCOMPARE(s.noFilter, expected.noFilter ? 1 : 0);
    QCOMPARE(filter.isCVFilter(), expected.cvActive);
}

// Entries match whole: 3 is not found in "16,31" although it is part of 31. An empty value
// switches the list off again.
void TstDssSettings::cvList()
{
    dss::DSS root;
    Codec::Dss1Filter filter(&root);
    QVERIFY(filter.setField("cv", "16,31"));
    QVERIFY(filter.isCVFilter());
    QVERIFY(filter.inCVList("31"));
    QVERIFY(!filter.inCVList("3"));
    QVERIFY(filter.setField("cv", ""));
    QVERIFY(!filter.isCVFilter());
}

// Patterns have a fixed capacity: of sixty digits fifty are kept, and setField still reports
// success.
void TstDssSettings::patternsCut()
{
    dss::DSS root;
    Codec::Dss1Filter filter(&root);
    const QString sixty(60, QLatin1Char('1'));
    QVERIFY(filter.setField("cgpn", sixty));
    const DssFilter& s = *static_cast<DssFilter*>(filter);
    QCOMPARE(s.callingNumberLength, uint8_t(50));
    // A character outside Latin-1 is kept as its UTF-8 bytes, never as a '?' wildcard.
    QVERIFY(filter.setField("cdpn", QStringLiteral("1\u20AC")));
    // One digit and the three UTF-8 bytes of U+20AC make a pattern of four bytes.
    QCOMPARE(QByteArray(s.calledNumberPattern().data(), qsizetype(s.calledNumberPattern().size())),
             QByteArray("1\xE2\x82\xAC"));
}

QTEST_GUILESS_MAIN(TstDssSettings)
#include "tst_dss_settings.moc"
