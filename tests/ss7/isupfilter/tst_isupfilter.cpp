// Codec::IsupFilter: each key's effect on the SS7 filter record, its flags, the result
// of setField and the stored value.

#include "IsupFilter.h"

#include "ccs7.h"
#include "ss7filter.h"

#include "db/loaddb.h"

#include <QFile>
#include <QTest>

#include <memory>

using ss7::LSCCS7Filter;

namespace {

// One setField call of a row. A row may hold several, applied in order to the same filter, so it
// can test what a later value leaves of an earlier one.
struct Setting {
    QString key;
    QString value;
};
using Settings = QList<Setting>;

// What the filter record and the filter hold for one aspect, as text.
QString aspect(const Codec::IsupFilter& filter, const QString& name)
{
    const LSCCS7Filter& d = *filter.filterData();
    auto text = [](const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
    if (name == "ni")
        return text(d.niPattern);
    if (name == "opc")
        return text(d.opcPattern);
    if (name == "dpc")
        return text(d.dpcPattern);
    if (name == "cic")
        return text(d.cicPattern);
    // Hex shows the stored bytes themselves. Compared as decoded text, a wrong encoding could go
    // unnoticed.
    if (name == "niBytes")
        return QString::fromLatin1(QByteArray(d.niPattern.data(), qsizetype(d.niPattern.size())).toHex());
    if (name == "niSize")
        return QString::number(d.niPattern.size());
    // Joins the length field and the pattern, so one expected string such as "0:" checks that both
    // were reset.
    if (name == "cgpn")
        return QStringLiteral("%1:%2").arg(d.callingNumberLength).arg(text(std::string(d.callingNumberPattern())));
    if (name == "cdpn")
        return QStringLiteral("%1:%2").arg(d.calledNumberLength).arg(text(std::string(d.calledNumberPattern())));
    if (name == "swap")
        return QString::number(d.swapPointCodes);
    if (name == "showUnknown")
        return QString::number(d.showUnknown);
    if (name == "skip")
        return QString::number(filter.skipFISU());
    // Lists the codes switched on in ascending order. All 256 on gives "all", which keeps the
    // expected text of a cleared key short.
    if (name == "messages") {
        QStringList on;
        for (int t = 0; t < 256; ++t) {
            if (d.messageSwitches[t])
                on << QString::number(t);
        }
        return on.size() == 256 ? QStringLiteral("all") : on.join(',');
    }
    // The entries are joined with '|' because the key's own separator is a comma: "16, 17" shows
    // as "16| 17", with the kept blank visible.
    if (name == "cv")
        return QStringLiteral("%1:%2").arg(int(filter.cvFilter())).arg(filter.cvList().join('|'));
    // No row expects "?", so a mistyped aspect name in the table fails the comparison.
    return QStringLiteral("?");
}

} // namespace

// Qt Test keeps column values by meta type, so addColumn and QFETCH need Settings to be one.
Q_DECLARE_METATYPE(Settings)

class TstIsupFilter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keysAndDefaults();
    void setField_data();
    void setField();
    void inCVList();
    void namesBoundFromRoot();
    void keysReachTheDecision();

private:
    // Loaded once and used by each test function. The filters are local objects built on the raw
    // pointer, so they are gone before the root is.
    std::unique_ptr<ss7::CCS7> m_root;
};

void TstIsupFilter::initTestCase()
{
    m_root = std::make_unique<ss7::CCS7>();
    for (const char* f : {"filter_mtp.db", "filter_isup.db"}) {
        // LoadDB takes a char path, so the name is converted to the file system's encoding. The
        // named QByteArray keeps that buffer alive during the call.
        const QByteArray path = QFile::encodeName(QStringLiteral(SS7_TEST_DATA "/") + f);
        engine::LoadDB(path.constData(), m_root.get(), 0, nullptr);
    }
}

void TstIsupFilter::keysAndDefaults()
{
    const Codec::IsupFilter filter(m_root.get());
    QCOMPARE(filter.getFields(),
             QStringList({"ni", "opc", "dpc", "cic", "swap_pc", "cgpn", "cdpn", "messages",
                          "show_unknown_messages", "skip_fisu", "cv", "show_unknown_cv"}));
    QVERIFY(!filter.enabled);
    // Goes through the filter's own conversion to a record pointer, the same one that lets
    // keysReachTheDecision pass a filter straight to FilterMessage.
    const LSCCS7Filter& d = *static_cast<LSCCS7Filter*>(filter);
    // 1 here means that no address or number key has been given yet. The rows of setField_data
    // show such keys turning it to 0.
    QCOMPARE(d.noAddressFilter, 1);
    QCOMPARE(d.swapPointCodes, 1);
    QCOMPARE(d.isupFilterUsed, 0);
    QCOMPARE(d.showUnknown, 1);
    QVERIFY(!filter.skipFISU());
    QVERIFY(!filter.cvFilter());
    // The defaults are applied without storing values.
    QVERIFY(filter.getField("swap_pc").isNull());
    QVERIFY(filter.getField("skip_fisu").isNull());
    QVERIFY(filter.getField("foo").isNull());
}

void TstIsupFilter::setField_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("result");      // of the last setField
    QTest::addColumn<QString>("stored");   // getField of the last key; "<null>" for null
    QTest::addColumn<int>("noAddress");
    QTest::addColumn<int>("isupUsed");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QString>("expected");

    const QString null;
    const QString n = QStringLiteral("<null>");
    // An unknown key is the one case here in which setField returns false. Nothing is stored and
    // both flags keep their defaults.
    QTest::newRow("unknown key") << Settings{{"foo", "1"}} << false << n << 1 << 0 << "ni" << "";

    // Null and empty differ for these keys: null leaves the flags alone, while "" counts as a set
    // value and clears noAddressFilter although the pattern stays empty. Of the four, cic alone
    // also sets isupFilterUsed.
    for (const char* key : {"ni", "opc", "dpc", "cic"}) {
        const int isup = QByteArray(key) == "cic" ? 1 : 0;
        QTest::addRow("%s null", key) << Settings{{key, null}} << true << n << 1 << 0 << key << "";
        QTest::addRow("%s empty", key) << Settings{{key, ""}} << true << "" << 0 << isup << key << "";
        QTest::addRow("%s pattern", key)
            << Settings{{key, "1*,3?"}} << true << "1*,3?" << 0 << isup << key << "1*,3?";
    }
    QTest::newRow("cgpn null") << Settings{{"cgpn", null}} << true << n << 1 << 0 << "cgpn" << "0:";
    // Only the record is cut: getField still returns all 60 characters, while the record holds 50
    // and the length 50.
    QTest::newRow("cgpn 60 characters cut to 50")
        << Settings{{"cgpn", QString(60, '5')}} << true << QString(60, '5') << 0 << 1 << "cgpn"
        << "50:" + QString(50, '5');
    // The first value makes the length non-zero, so "0:" proves that the empty value resets it.
    QTest::newRow("cdpn empty: no number check, flags set")
        << Settings{{"cdpn", "12"}, {"cdpn", ""}} << true << "" << 0 << 1 << "cdpn" << "0:";
    QTest::newRow("ni cut at 511 bytes")
        << Settings{{"ni", QString(600, '2')}} << true << QString(600, '2') << 0 << 0 << "niSize"
        << "511";
    // Latin-1 would turn the character into '?', a wildcard.
    QTest::newRow("values convert as UTF-8")
        << Settings{{"ni", QString::fromUtf8("\xd0\x96")}} << true << QString::fromUtf8("\xd0\x96")
        << 0 << 0 << "niBytes" << "d096";
    // Null empties the pattern but does not take the flags back: noAddressFilter stays 0 and
    // isupFilterUsed stays 1 from the first call.
    QTest::newRow("flags stay once set")
        << Settings{{"cic", "7"}, {"cic", null}} << true << n << 0 << 1 << "cic" << "";

    QTest::newRow("swap_pc 0") << Settings{{"swap_pc", "0"}} << true << "0" << 1 << 0 << "swap" << "0";
    QTest::newRow("swap_pc x reads as 0") << Settings{{"swap_pc", "x"}} << true << "x" << 1 << 0 << "swap" << "0";
    // The default is already 1, so the key is set to 0 first. Otherwise the row would pass even if
    // "5" had no effect.
    QTest::newRow("swap_pc 5") << Settings{{"swap_pc", "0"}, {"swap_pc", "5"}} << true << "5" << 1 << 0
                               << "swap" << "1";

    // 300 lies outside the 256 switches and is dropped, while "abc" reads as 0. That leaves the
    // switches 0 and 1 on.
    QTest::newRow("messages 1,300,abc")
        << Settings{{"messages", "1,300,abc"}} << true << "1,300,abc" << 1 << 1 << "messages" << "0,1";
    QTest::newRow("messages emptied: all on, still used")
        << Settings{{"messages", "6,16"}, {"messages", ""}} << true << "" << 1 << 1 << "messages"
        << "all";
    // Separators alone name no type, so every switch stays on and, unlike in the row before,
    // isupFilterUsed is never set.
    QTest::newRow("messages empty on a new filter")
        << Settings{{"messages", ",,"}} << true << ",," << 1 << 0 << "messages" << "all";

    QTest::newRow("skip_fisu 1") << Settings{{"skip_fisu", "1"}} << true << "1" << 1 << 0 << "skip" << "1";
    QTest::newRow("skip_fisu abc") << Settings{{"skip_fisu", "1"}, {"skip_fisu", "abc"}} << true << "abc"
                                   << 1 << 0 << "skip" << "0";
    QTest::newRow("show_unknown_messages 0")
        << Settings{{"show_unknown_messages", "0"}} << true << "0" << 1 << 0 << "showUnknown" << "0";
    QTest::newRow("show_unknown_cv does nothing")
        << Settings{{"show_unknown_cv", "1"}} << true << "1" << 1 << 0 << "cv" << "0:";

    QTest::newRow("cv 16,17") << Settings{{"cv", "16,17"}} << true << "16,17" << 1 << 0 << "cv"
                              << "1:16|17";
    // An empty value turns the check off through cvFilter() alone. cvList() still returns the
    // earlier entries, so it must be read together with the flag.
    QTest::newRow("cv emptied: off, old list kept")
        << Settings{{"cv", "16,17"}, {"cv", ""}} << true << "" << 1 << 0 << "cv" << "0:16|17";
    QTest::newRow("cv entries not trimmed")
        << Settings{{"cv", "16, 17"}} << true << "16, 17" << 1 << 0 << "cv" << "1:16| 17";
}

void TstIsupFilter::setField()
{
    QFETCH(Settings, settings);
    QFETCH(bool, result);
    QFETCH(QString, stored);
    QFETCH(int, noAddress);
    QFETCH(int, isupUsed);
    QFETCH(QString, aspect);
    QFETCH(QString, expected);

    // A new filter for each row, because flags and stored values would otherwise carry over from
    // one row to the next.
    Codec::IsupFilter filter(m_root.get());
    bool last = false;
    for (const Setting& s : settings)
        last = filter.setField(s.key, s.value);
    QCOMPARE(last, result);
    const QString got = filter.getField(settings.last().key);
    // QString compares null and empty as equal, so null is turned into a marker text to tell the
    // two apart.
    QCOMPARE(got.isNull() ? QStringLiteral("<null>") : got, stored);
    const LSCCS7Filter& d = *filter.filterData();
    QCOMPARE(d.noAddressFilter, noAddress);
    QCOMPARE(d.isupFilterUsed, isupUsed);
    // The fetched column named aspect hides the function of that name, hence the leading "::".
    QCOMPARE(::aspect(filter, aspect), expected);
}

void TstIsupFilter::inCVList()
{
    Codec::IsupFilter filter(m_root.get());
    filter.setField("cv", "16,17");
    QVERIFY(filter.inCVList("16"));
    QVERIFY(filter.inCVList("17"));
    QVERIFY(!filter.inCVList("18"));
    // Entries are compared whole: "1" is a prefix of both "16" and "17" and still does not match.
    QVERIFY(!filter.inCVList("1"));
    QVERIFY(!filter.inCVList(""));
    filter.setField("cv", "16, 17");
    QVERIFY(!filter.inCVList("17"));
    QVERIFY(filter.inCVList(" 17"));
}

void TstIsupFilter::namesBoundFromRoot()
{
    Codec::IsupFilter filter(m_root.get());
    const LSCCS7Filter& d = *filter.filterData();
    QVERIFY(d.messageNames[1]);
    QCOMPARE(QString::fromStdString(*d.messageNames[1]), QStringLiteral("IAM"));
    QVERIFY(!d.messageNames[2]);
    // Declared before the filter that points to it, so it is destroyed after it. With no
    // description loaded there is no name to bind.
    ss7::CCS7 empty;
    Codec::IsupFilter unbound(&empty);
    QVERIFY(!unbound.filterData()->messageNames[1]);
}

// The filter record as CCS7::FilterMessage sees it after keys were set.
void TstIsupFilter::keysReachTheDecision()
{
    // FISU; RLC on CIC 7, DPC 100, OPC 200.
    const uint8_t fisu[] = {0x85, 0x86, 0x00};
    // The third octet, 9, counts those after it. The label octets 64 00 32 10 read low octet first
    // as 0x10320064: the low 14 bits give DPC 100, the next 14 give OPC 200. CIC 7 follows as 07
    // 00, then message type 0x10.
    const uint8_t rlc[] = {0x85, 0x86, 0x09, 0x85, 0x64, 0x00, 0x32, 0x10, 0x07, 0x00, 0x10, 0x00};
    auto verdict = [&](Codec::IsupFilter& filter, const uint8_t* frame, int32_t length) {
        return m_root->FilterMessage(frame, length, filter, nullptr) != 0;
    };
    Codec::IsupFilter filter(m_root.get());
    QVERIFY(verdict(filter, fisu, 3));
    // Even an empty DPC pattern makes this an address filter, so the FISU, which has no address,
    // is now refused. The RLC still passes, as the empty pattern excludes no point code.
    QVERIFY(filter.setField("dpc", ""));
    QVERIFY(!verdict(filter, fisu, 3));
    QVERIFY(verdict(filter, rlc, sizeof rlc));
    QVERIFY(filter.setField("opc", "300"));
    QVERIFY(!verdict(filter, rlc, sizeof rlc));
    // With swapping off, "100" is compared with the frame's OPC of 200 only and fails. Switched on
    // again below, the same pattern also matches the DPC of 100, and the frame passes.
    QVERIFY(filter.setField("swap_pc", "0"));
    QVERIFY(filter.setField("opc", "100"));
    QVERIFY(!verdict(filter, rlc, sizeof rlc));
    QVERIFY(filter.setField("swap_pc", "1"));
    QVERIFY(verdict(filter, rlc, sizeof rlc));
}

// The test needs no GUI, so main runs on a QCoreApplication. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstIsupFilter)
#include "tst_isupfilter.moc"
