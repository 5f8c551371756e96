// The ISUP codec through the codec groups: a filter configuration in a private "zr"
// store gives the decoder of link 0 with its filter keys set.

#include "isupfixture.h"

#include "CodecGroup.h"
#include "GroupStore.h"
#include "IsupCodecInfo.h"

#include <QTest>

#include <memory>
#include <utility>

using namespace isuptest;

namespace {

using Keys = zrtest::GroupStore::Keys;

// emptyValuesAreNotApplied() builds its group from this list and then checks the decoder's filter
// against it, so a key missing here goes unchecked there.
const QStringList IsupFilterKeys = {"ni", "opc", "dpc", "cic", "swap_pc", "cgpn", "cdpn", "messages",
                                    "show_unknown_messages", "skip_fisu", "cv", "show_unknown_cv"};

} // namespace

// The store and the codec info are set up once for the run, while each test builds its own m_group
// from filter keys and looks at the decoder of link 0.
class TestIsupGroups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void emptyValuesAreNotApplied();
    void dpcFilter();
    void specsNoneKeepsDefaults();
    void callingNumberAcrossACall();

private:
    // Needs m_group set. The verdict can depend on frames already given to the same decoder, as
    // callingNumberAcrossACall() shows.
    bool passes(const QByteArray& frame) { return zrtest::filterPasses(m_group->decoder(0), frame); }

    // Members are destroyed in reverse order, so the group goes first and the subsystems, whose
    // raw pointer m_info was built with, go last.
    std::unique_ptr<Codec::SubsystemCollection> m_subsystems;
    std::unique_ptr<Codec::IsupCodecInfo> m_info;
    zrtest::GroupStore m_store{0, QStringLiteral("SS7 link"), QStringLiteral("SS7/ISUP")};
    std::unique_ptr<CodecGroup> m_group;
};

void TestIsupGroups::initTestCase()
{
    QVERIFY(m_store.useHome());
    m_subsystems = collection();
    // A later title that would not load: a group must start on the lowest one.
    addVariant(*m_subsystems, "ISUP", "ISUP-x", dataFile("isup_syntax.db"));
    m_info = std::make_unique<Codec::IsupCodecInfo>(m_subsystems.get());
    QVERIFY(m_info->isValid());
    QVERIFY(m_store.registerCodec(m_info.get()));
}

void TestIsupGroups::cleanupTestCase()
{
    m_group.reset();
    m_store.unregister();
}

void TestIsupGroups::init()
{
    // QtTest runs this before each test. The old group is dropped before its store is emptied, so
    // neither keys nor call state reach the next test.
    m_group.reset();
    m_store.clear();
}

void TestIsupGroups::emptyValuesAreNotApplied()
{
    Keys keys;
    for (const QString& key : IsupFilterKeys)
        keys << std::pair{key, QString("")};
    m_group = m_store.group(keys);
    Codec::Decoder* d = m_group->decoder(0);
    QVERIFY(d);
    QVERIFY(d->filter()->enabled);
    // isNull() is stricter than isEmpty(): Qt tells a null string from an empty one.
    for (const QString& key : IsupFilterKeys)
        QVERIFY2(d->filter()->getField(key).isNull(), qPrintable(key));
    QVERIFY(passes(fisu()));
    QVERIFY(passes(isupFrame(iam(1, "123"))));
}

void TestIsupGroups::dpcFilter()
{
    m_group = m_store.group({{"dpc", "200"}});
    QVERIFY(m_group->decoder(0));
    QCOMPARE(m_group->decoder(0)->filter()->getField("dpc"), QStringLiteral("200"));
    // A FISU carries no routing label, so it has no DPC to match. The two IAM frames below differ
    // only in the DPC, 200 against 300.
    QVERIFY(!passes(fisu()));
    QVERIFY(passes(isupFrame(iam(1, "123"), 200, 100)));
    QVERIFY(!passes(isupFrame(iam(1, "123"), 300, 100)));
}

void TestIsupGroups::specsNoneKeepsDefaults()
{
    m_group = m_store.group({}, QStringLiteral("None|None|None"));
    Codec::Decoder* d = m_group->decoder(0);
    QVERIFY(d);
    QVERIFY(d->isReady());
    // Every subsystem must start on the spec titled like itself, although initTestCase() also
    // added "ISUP-x".
    for (const QString& name : m_info->getSubsystems()) {
        QCOMPARE(d->codecInfo()->getSpec(name)->title(), name);
        QVERIFY(d->codecInfo()->getSpecNone(name));
    }
    QVERIFY(passes(isupFrame(rel(1, 16))));
}

void TestIsupGroups::callingNumberAcrossACall()
{
    m_group = m_store.group({{"cgpn", "5*"}});
    QVERIFY(m_group->decoder(0));
    struct Step {
        QByteArray frame;
        bool verdict;
    };
    // Order matters, because only the IAM carries the number and later messages are judged by
    // their CIC. CIC 1 passes from its IAM to the first RLC, which ends the call, so the second
    // RLC is refused. CIC 3 has no calling number to match.
    const Step steps[] = {
        {isupFrame(iam(1, "123", "5551")), true},
        {isupFrame(iam(2, "123", "6661")), false},
        {isupFrame(acm(1)), true},
        {isupFrame(acm(2)), false},
        {isupFrame(anm(1)), true},
        {isupFrame(iam(3, "123")), false},
        {isupFrame(rel(1, 16)), true},
        {isupFrame(rlc(1)), true},
        {isupFrame(rlc(1)), false},
        {isupFrame(rel(2, 16)), false},
        {isupFrame(rlc(2)), false},
    };
    int i = 0;
    for (const Step& step : steps) {
        // A failure prints the step's index from 0; 8 is the repeated RLC on CIC 1.
        QVERIFY2(passes(step.frame) == step.verdict, qPrintable(QString::number(i)));
        ++i;
    }
}

QTEST_GUILESS_MAIN(TestIsupGroups)
#include "tst_isup_groups.moc"
