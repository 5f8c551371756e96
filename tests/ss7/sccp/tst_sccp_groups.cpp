// The SS7/TCAP codec through the codec groups: a filter configuration in a private "zr"
// store gives the decoder of link 1 with its filter keys set.

#include "sccpfixture.h"

#include "CodecGroup.h"
#include "GroupStore.h"
#include "SccpCodecInfo.h"

#include <QTest>

#include <memory>
#include <utility>

using namespace sccptest;
using namespace ss7frames::sccp;

namespace {

using Keys = zrtest::GroupStore::Keys;

// The first test writes all of these keys and then reads each one back, so a key left out here
// would go untested by it.
const QStringList kKeys = {"ni", "opc", "dpc", "swap_pc", "messages", "show_unknown_messages",
                           "tcap_messages", "show_unknown_tcap_messages", "skip_fisu"};

// Builds one UDT frame around a Begin with a single invoke. Only dpc differs between calls, so a
// change of verdict can come from nothing else.
QByteArray withDpc(uint16_t dpc)
{
    return bytes(sccpMsu(udt(gtAddress(6, "4917010900"), gtAddress(7, "491701000"),
                             tc::encode({tc::Begin, {1}, {}, -1, {}, {tc::invoke(1, 2, {})},
                                         Length::Short})),
                         dpc, 100));
}

} // namespace

// The codec is registered once for the run, and each test then writes its own keys and takes a new
// group from the store. Verdicts are asked of that group's decoder for link 1.
class TestSccpGroups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void emptyValuesPassEverything();
    void tcapMessagesOverADialogue();
    void sccpMessages();
    void dpcFilter();

private:
    // Needs a group set by the running test, because init() leaves m_group null.
    bool passes(const QByteArray& frame) { return zrtest::filterPasses(m_group->decoder(1), frame); }

    // Members are destroyed in reverse order, so the group goes before the store, and the codec
    // info before the collection whose raw pointer it was given.
    std::unique_ptr<Codec::SubsystemCollection> m_subsystems;
    std::unique_ptr<Codec::SccpCodecInfo> m_info;
    zrtest::GroupStore m_store{1, QStringLiteral("TCAP"), QStringLiteral("SS7/TCAP")};
    std::unique_ptr<CodecGroup> m_group;
};

void TestSccpGroups::initTestCase()
{
    QVERIFY(m_store.useHome());
    m_subsystems = collection();
    m_info = std::make_unique<Codec::SccpCodecInfo>(m_subsystems.get());
    QVERIFY(m_info->isValid());
    QVERIFY(m_store.registerCodec(m_info.get()));
}

void TestSccpGroups::cleanupTestCase()
{
    // The group is dropped while the codec behind its decoder is still registered.
    m_group.reset();
    m_store.unregister();
}

void TestSccpGroups::init()
{
    m_group.reset();
    m_store.clear();
}

void TestSccpGroups::emptyValuesPassEverything()
{
    // The values are empty but not null. They must still read back as null, which is how a key
    // that was never set reads.
    Keys keys;
    for (const QString& key : kKeys)
        keys << std::pair{key, QString("")};
    m_group = m_store.group(keys);
    Codec::Decoder* d = m_group->decoder(1);
    QVERIFY(d);
    QVERIFY(d->filter()->enabled);
    for (const QString& key : kKeys)
        QVERIFY2(d->filter()->getField(key).isNull(), qPrintable(key));
    for (const char* name : {"CR", "UDTS", "SCMG SST", "Begin AARQ", "Abort P-Abort",
                             "InitialDP SSN 146", "FISU"})
        QVERIFY2(passes(corpusFrame(name)), name);
}

void TestSccpGroups::tcapMessagesOverADialogue()
{
    m_group = m_store.group({{"tcap_messages", "2"}});
    QCOMPARE(m_group->decoder(1)->filter()->getField("tcap_messages"), QStringLiteral("2"));
    QVERIFY(!passes(mapPackage(tc::Begin)));
    QVERIFY(passes(mapPackage(tc::Continue)));
    QVERIFY(!passes(mapPackage(tc::End)));
}

void TestSccpGroups::sccpMessages()
{
    // 9 is UDT, which carries mapBegin(), and 17 is XUDT, so the second frame is refused.
    m_group = m_store.group({{"messages", "9"}});
    QVERIFY(passes(mapBegin()));
    QVERIFY(!passes(corpusFrame("XUDT importance")));
}

void TestSccpGroups::dpcFilter()
{
    m_group = m_store.group({{"dpc", "200"}, {"swap_pc", "0"}});
    QVERIFY(passes(withDpc(200)));
    QVERIFY(!passes(withDpc(201)));
}

QTEST_GUILESS_MAIN(TestSccpGroups)
#include "tst_sccp_groups.moc"
