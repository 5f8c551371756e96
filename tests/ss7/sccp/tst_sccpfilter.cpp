// The SS7/TCAP filter: every key against the SS7 filter record, the value it returns
// and stores, and the verdicts its switches give through the decoder.

#include "sccpfixture.h"

#include "SccpCodecInfo.h"
#include "SccpDecoder.h"
#include "SccpFilter.h"

#include "ss7filter.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace sccptest;
using Codec::SccpCodecInfo;
using ss7::LSCCS7Filter;
using ss7frames::sccp::tc::Abort;
using ss7frames::sccp::tc::Begin;
using ss7frames::sccp::tc::Continue;
using ss7frames::sccp::tc::End;
using ss7frames::sccp::tc::Unidirectional;

namespace {

using Check = std::function<bool(const LSCCS7Filter&)>;

// Any nonzero value counts as on, and an empty range gives true.
bool allOn(const auto& switches)
{
    for (const uint8_t s : switches)
        if (!s)
            return false;
    return true;
}

// Demands an exact match: each listed index must be on and each other index off. With {0, 2}, a
// set switch 1 fails just as a cleared switch 2 does.
bool onlyOn(const auto& switches, std::initializer_list<int> on)
{
    for (std::size_t i = 0; i < switches.size(); ++i) {
        const bool listed = std::find(on.begin(), on.end(), int(i)) != on.end();
        if ((switches[i] != 0) != listed)
            return false;
    }
    return true;
}

} // namespace

// The tests set values through the text keys, then look at the result from two sides: the fields
// of the filter record and the verdict on a decoded frame. init() runs before each test function
// and each data row, so no setting carries over.
class TestSccpFilter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keysInOrder();
    void defaults();
    void keys_data();
    void keys();
    void tcapVerdicts_data();
    void tcapVerdicts();
    void emptyListAfterAList();

private:
    // The order matters on destruction: the decoder goes first, then the info that made it, then
    // the collection the info points to.
    std::unique_ptr<Codec::SubsystemCollection> m_collection;
    std::unique_ptr<SccpCodecInfo> m_info;
    std::unique_ptr<Codec::Decoder> m_decoder;
    Codec::Decoder::Filter* filter() const { return m_decoder->filter(); }
    // Reaches the SS7 record in two steps: down to the SS7 filter class, then through its
    // conversion to a record pointer. The reference is to the decoder's own record, so later
    // setField() calls show in it. The decoder must hold a Codec::Ss7Filter, as the cast result is
    // not checked.
    LSCCS7Filter& data() const
    {
        return *static_cast<LSCCS7Filter*>(*dynamic_cast<Codec::Ss7Filter*>(filter()));
    }
    // filterPassed() answers for the frame decoded last, so the decode has to come first.
    bool verdict(const QByteArray& frame)
    {
        m_decoder->decode(frame.constData(), unsigned(frame.size()));
        return m_decoder->filterPassed();
    }
};

void TestSccpFilter::init()
{
    m_collection = collection();
    m_info = std::make_unique<SccpCodecInfo>(m_collection.get());
    m_decoder.reset(m_info->newDecoder());
    QVERIFY2(m_decoder->isReady(), qPrintable(m_decoder->errorMessage()));
    // The verdict tests need the filter switched on. In the group tests the flag is already set
    // when the decoder arrives.
    filter()->enabled = true;
}

void TestSccpFilter::keysInOrder()
{
    QCOMPARE(filter()->getFields(),
             (QStringList{"ni", "opc", "dpc", "swap_pc", "messages", "show_unknown_messages",
                          "tcap_messages", "show_unknown_tcap_messages", "skip_fisu"}));
}

void TestSccpFilter::defaults()
{
    const LSCCS7Filter& d = data();
    // 1 means that no address pattern is in force. Setting ni, opc or dpc turns it to 0, as the
    // rows of keys_data() expect.
    QCOMPARE(d.noAddressFilter, uint8_t(1));
    QVERIFY(d.swapPointCodes);
    QCOMPARE(d.sccpFilterOn, uint8_t(0));
    QCOMPARE(d.tcapFilterOn, uint8_t(0));
    // This switch is read from the filter object and not from the record.
    QVERIFY(!dynamic_cast<Codec::Ss7Filter*>(filter())->skipFISU());
    for (const QString& key : filter()->getFields())
        QVERIFY(filter()->getField(key).isNull());
}

void TestSccpFilter::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // Each row brings its own test of the record. The lambdas are wrapped in Check because the
    // type streamed into a row must be the type of its column.
    QTest::addColumn<Check>("check");
    QTest::newRow("ni") << "ni" << "2" << true << Check([](const LSCCS7Filter& d) {
        return d.niPattern == "2" && d.noAddressFilter == 0 && d.isupFilterUsed == 0; });
    QTest::newRow("opc") << "opc" << "100,2*" << true << Check([](const LSCCS7Filter& d) {
        return d.opcPattern == "100,2*" && d.noAddressFilter == 0 && d.isupFilterUsed == 0; });
    QTest::newRow("dpc") << "dpc" << "200" << true << Check([](const LSCCS7Filter& d) {
        return d.dpcPattern == "200" && d.noAddressFilter == 0 && d.isupFilterUsed == 0; });
    QTest::newRow("swap_pc off") << "swap_pc" << "0" << true
                                 << Check([](const LSCCS7Filter& d) { return !d.swapPointCodes; });
    // 300 does not fit the 256 message types and x is not a number, so both are dropped while the
    // key is still accepted. Switch 0 comes on although the list does not name it.
    QTest::newRow("messages") << "messages" << "9,17,300,x" << true << Check([](const LSCCS7Filter& d) {
        return d.sccpFilterOn == 1 && onlyOn(d.sccpSwitches, {0, 9, 17}); });
    QTest::newRow("tcap_messages") << "tcap_messages" << "0,2" << true << Check([](const LSCCS7Filter& d) {
        return d.tcapFilterOn == 1 && onlyOn(d.tcapSwitches, {0, 2}); });
    QTest::newRow("tcap_messages ignores 9") << "tcap_messages" << "0,9" << true
        << Check([](const LSCCS7Filter& d) { return d.tcapFilterOn == 1 && onlyOn(d.tcapSwitches, {0}); });
    // The two show_unknown keys are accepted and stored with whatever text they get, but leave the
    // record as it was: filter off and all switches on.
    QTest::newRow("show_unknown_messages") << "show_unknown_messages" << "anything" << true
        << Check([](const LSCCS7Filter& d) { return d.sccpFilterOn == 0 && allOn(d.sccpSwitches); });
    QTest::newRow("show_unknown_tcap_messages") << "show_unknown_tcap_messages" << "0" << true
        << Check([](const LSCCS7Filter& d) { return d.tcapFilterOn == 0 && allOn(d.tcapSwitches); });
    // The record has nothing to check for this key, so keys() tests it by verdicts instead.
    QTest::newRow("skip_fisu") << "skip_fisu" << "1" << true << Check([](const LSCCS7Filter&) { return true; });
    // A refused key must also leave the address filter untouched.
    for (const char* key : {"cic", "cgpn", "cv", "unknown"})
        QTest::addRow("%s refused", key) << key << "1" << false
            << Check([](const LSCCS7Filter& d) { return d.noAddressFilter == 1 && d.isupFilterUsed == 0; });
}

void TestSccpFilter::keys()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(Check, check);
    // The key is set first, then the record and the stored text are checked. The text comes back
    // as given: "9,17,300,x" is returned whole, though only part of it took effect.
    QCOMPARE(filter()->setField(key, value), accepted);
    QVERIFY(check(data()));
    if (accepted)
        QCOMPARE(filter()->getField(key), value);
    else
        QVERIFY(filter()->getField(key).isNull());
    // With the key set, a FISU is refused while a frame with a message still passes.
    if (key == QLatin1String("skip_fisu")) {
        QVERIFY(!verdict(fisu()));
        QVERIFY(verdict(mapBegin()));
    }
}

void TestSccpFilter::tcapVerdicts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<bool>>("verdicts"); // Begin, Continue, End, Abort, Unidirectional
    // The list numbers are 0 for Begin, 2 for Continue and 4 for Unidirectional, so they do not
    // follow the column positions.
    QTest::newRow("Begin and Continue") << "0,2" << QList<bool>{true, true, false, false, false};
    QTest::newRow("Unidirectional only") << "4" << QList<bool>{false, false, false, false, true};
    QTest::newRow("9 ignored") << "0,9" << QList<bool>{true, false, false, false, false};
    QTest::newRow("empty passes all") << "" << QList<bool>{true, true, true, true, true};
}

// The switches judge both MAP and CAP traffic.
void TestSccpFilter::tcapVerdicts()
{
    QFETCH(QString, list);
    QFETCH(QList<bool>, verdicts);
    QVERIFY(filter()->setField("tcap_messages", list));
    // Must stay in the order of the verdict column, since one index is used for both.
    const uint8_t packages[] = {Begin, Continue, End, Abort, Unidirectional};
    for (int i = 0; i < 5; ++i)
        QVERIFY2(verdict(mapPackage(packages[i])) == verdicts[i], qPrintable(QString::number(i)));
    // The CAP frame is a Begin too, so it shares the first verdict.
    QCOMPARE(verdict(capBegin()), verdicts[0]);
    // Frames without a TC layer are not judged by the TCAP switches.
    QVERIFY(verdict(corpusFrame("SCMG SST")));
}

void TestSccpFilter::emptyListAfterAList()
{
    // Only XUDT is let through at first, so the UDT frame is refused.
    QVERIFY(filter()->setField("messages", "17"));
    QVERIFY(!verdict(mapBegin()));
    QVERIFY(filter()->setField("messages", ""));
    // An empty list does not turn the filter off. It stays on with all switches set, and that is
    // why both UDT and XUDT pass again.
    QCOMPARE(data().sccpFilterOn, uint8_t(1));
    QVERIFY(allOn(data().sccpSwitches));
    QVERIFY(verdict(mapBegin()));
    QVERIFY(verdict(corpusFrame("XUDT importance")));
}

QTEST_GUILESS_MAIN(TestSccpFilter)
#include "tst_sccpfilter.moc"
