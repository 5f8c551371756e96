// The DSS1 codec through the codec groups: a filter configuration in a private "zr"
// store gives the decoder of link 0 with its filter keys set.

#include "frontfixture.h"

#include "CodecGroup.h"
#include "GroupStore.h"
#include "DebugCapture.h"
#include "Decoder.h"
#include "Dss1CodecInfo.h"

#include <QTest>

#include <memory>
#include <utility>

using namespace dsstest;
namespace f = dssframes;
using dssframes::operator+;

namespace {

using Keys = zrtest::GroupStore::Keys;

// The complete key list of the DSS1 filter, so a test can store each key with an empty value.
const QStringList Dss1FilterKeys = {"tei", "cic", "cgpn", "cdpn", "messages", "cv", "show_unknown_cv"};

} // namespace

class TstDssGroups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void emptyKeysPassACall();
    void teiFilter();
    void specsNone();
    void skipFisuIsNotApplied();
    void abisVariantPassesEverything();

private:
    // Needs a group: init drops the old one before each test, so a test must assign m_group first.
    bool passes(const QByteArray& frame) { return zrtest::filterPasses(m_group->decoder(0), frame); }

    // The members depend on each other in this order. Destruction runs backwards, so the group
    // goes first and the collection, which m_info was built from, goes last.
    std::unique_ptr<Codec::SubsystemCollection> m_subsystems;
    std::unique_ptr<Codec::Dss1CodecInfo> m_info;
    zrtest::GroupStore m_store{0, QStringLiteral("D channel"), QStringLiteral("DSS1/PRI")};
    std::unique_ptr<CodecGroup> m_group;
};

// The private home is set up before anything is registered. The store gets a raw pointer, so
// m_info has to live until cleanupTestCase unregisters it.
void TstDssGroups::initTestCase()
{
    QVERIFY(m_store.useHome());
    m_subsystems = collection();
    m_info = std::make_unique<Codec::Dss1CodecInfo>(m_subsystems.get());
    QVERIFY(m_info->isValid());
    QVERIFY(m_store.registerCodec(m_info.get()));
}

void TstDssGroups::cleanupTestCase()
{
    // The group goes before its codec is unregistered, and m_info is still alive at that point.
    m_group.reset();
    m_store.unregister();
}

// Runs before each test, so no stored key or decoder is carried from one test to the next.
void TstDssGroups::init()
{
    m_group.reset();
    m_store.clear();
}

// An empty value means no restriction: although the filter is enabled, layer-2 frames and both
// call messages pass.
void TstDssGroups::emptyKeysPassACall()
{
    Keys keys;
    for (const QString& key : Dss1FilterKeys)
        keys << std::pair{key, QString("")};
    m_group = m_store.group(keys);
    Codec::Decoder* d = m_group->decoder(0);
    QVERIFY(d);
    QVERIFY(d->filter()->enabled);
    QVERIFY(passes(bytes(f::sFrame({0, 0, 0}, f::SType::RR, 1, 1))));
    QVERIFY(passes(setupFrame(4, "123")));
    QVERIFY(passes(disconnectFrame(4, 16)));
    QVERIFY(passes(bytes(f::uFrame({0, 1, 0}, f::UType::UA, 1))));
}

// With a TEI set, a matching address is not enough. The RR of TEI 5 fails, the CONNECT of TEI 5
// passes, and the same CONNECT with TEI 0 fails.
void TstDssGroups::teiFilter()
{
    m_group = m_store.group({{"tei", "5"}});
    QCOMPARE(m_group->decoder(0)->filter()->getField("tei"), QStringLiteral("5"));
    QVERIFY(!passes(bytes(f::sFrame({0, 0, 5}, f::SType::RR, 1, 1))));
    QVERIFY(passes(userFrame(f::q931({1, 0, 1}, f::mt::CONNECT, {}), 5)));
    QVERIFY(!passes(userFrame(f::q931({1, 0, 1}, f::mt::CONNECT, {}), 0)));
}

// None sets the spec-none flag but leaves a variant in place, so layer 3 still reports the default
// title DSS1 and the decoder is ready.
void TstDssGroups::specsNone()
{
    m_group = m_store.group({}, QStringLiteral("None|None"));
    Codec::Decoder* d = m_group->decoder(0);
    QVERIFY(d && d->isReady());
    QCOMPARE(d->codecInfo()->getSpec("DSS1_L3/PRI")->title(), QStringLiteral("DSS1"));
    for (const QString& name : m_info->getSubsystems())
        QVERIFY(d->codecInfo()->getSpecNone(name));
    QVERIFY(passes(setupFrame(1, "1")));
}

void TstDssGroups::skipFisuIsNotApplied()
{
    // Starts before the group is built, so a complaint about the foreign key during set-up would
    // be caught too.
    DebugCapture capture;
    m_group = m_store.group({{"skip_fisu", "1"}});
    Codec::Decoder* d = m_group->decoder(0);
    QVERIFY(d);
    QVERIFY(d->filter()->getField("skip_fisu").isNull());
    QVERIFY(passes(bytes(f::sFrame({0, 0, 0}, f::SType::RR, 1, 1))));
    QCOMPARE(capture.lines(), QStringList{});
}

// None of these frames has TEI 9 or a called number 1, yet each passes: the stored keys do not
// restrict the A-bis variant.
void TstDssGroups::abisVariantPassesEverything()
{
    m_group = m_store.group({{"tei", "9"}, {"cdpn", "1"}}, QStringLiteral("None|GSM A-bis"));
    Codec::Decoder* d = m_group->decoder(0);
    QVERIFY(d && d->isReady());
    QCOMPARE(d->codecInfo()->getSpec("DSS1_L3/PRI")->title(), QStringLiteral("GSM A-bis"));
    QVERIFY(passes(bytes(f::sFrame({0, 0, 0}, f::SType::RR, 1, 1))));
    QVERIFY(passes(userFrame(f::rsl(1, 0, 6, f::rslChannelNumber(1, 1) + f::rslTv(2, {0})))));
    QVERIFY(passes(bytes(f::iFrame({62, 0, 1}, 0, 0, 0, f::oml(0x80, 0x80, 0, f::omlFormatted(0x84, 1, 0, 0xFF, 0xFF, {}))))));
}

QTEST_GUILESS_MAIN(TstDssGroups)
#include "tst_dss_groups.moc"
