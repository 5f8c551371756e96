// The V5 codec through the codec groups: a filter configuration in a private "zr" store
// gives the decoder of link 0 with its filter keys set.

#include "v5frontfixture.h"

#include "CodecGroup.h"
#include "GroupStore.h"
#include "V5CodecInfo.h"

#include <QTest>

#include <memory>

using namespace v5fronttest;

// The store and the codec registration are shared by all tests, while each test builds its own
// group. The group is dropped before the store is cleared or the codec unregistered, because its
// decoder was created from m_info.
class TestV5Groups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_store.useHome());
        m_subsystems = collection();
        m_info = std::make_unique<Codec::V5CodecInfo>(m_subsystems.get());
        QVERIFY(m_info->isValid());
        QVERIFY(m_store.registerCodec(m_info.get()));
    }
    void cleanupTestCase()
    {
        m_group.reset();
        m_store.unregister();
    }
    // Qt Test runs this before every test function, so no configuration from an earlier test is
    // left in the store.
    void init()
    {
        m_group.reset();
        m_store.clear();
    }

    // The filter is enabled but has no keys, so passing here comes from the default switches and
    // not from a disabled filter.
    void noKeysPassEverything()
    {
        m_group = m_store.group({});
        QVERIFY(m_group->decoder(0));
        QVERIFY(m_group->decoder(0)->filter()->enabled);
        for (const char* f : {frames::establish, frames::portControl, frames::allocation, frames::rr,
                              frames::isdnI})
            QVERIFY2(passes(frame(f)), f);
    }

    // ALLOCATION has type 20 hex (32) and passes; the second frame has 21 hex (33) and is hidden.
    // ESTABLISH belongs to another group, which this list does not touch.
    void bccMessages()
    {
        m_group = m_store.group({{"v5bcc_messages", "32"}});
        QVERIFY(m_group->decoder(0));
        QCOMPARE(m_group->decoder(0)->filter()->getField("v5bcc_messages"), QStringLiteral("32"));
        QVERIFY(passes(frame(frames::allocation)));
        QVERIFY(!passes(frame("FCE5 FCE5 0204 48 8003 21")));
        QVERIFY(passes(frame(frames::establish)));
    }

    void pstnOnlyWithoutLayer2()
    {
        m_group = m_store.group({{"v5lap_subsystems", "0"}, {"v5_showl2", "0"}});
        QVERIFY(m_group->decoder(0));
        QVERIFY(passes(frame(frames::signal)));
        QVERIFY(!passes(frame(frames::portControl)));
        QVERIFY(!passes(frame(frames::rr)));
        QVERIFY(!passes(frame(frames::isdnI)));
    }

    // Even with "None" stored for both specifications the decoder has to be ready, using the
    // specification titled like each subsystem.
    void specsNoneKeepsDefaults()
    {
        m_group = m_store.group({}, QStringLiteral("None|None"));
        Codec::Decoder* d = m_group->decoder(0);
        QVERIFY(d && d->isReady());
        for (const QString& name : m_info->getSubsystems())
            QCOMPARE(d->codecInfo()->getSpec(name)->title(), name);
        QVERIFY(passes(frame(frames::establish)));
    }

private:
    bool passes(const QByteArray& f) { return zrtest::filterPasses(m_group->decoder(0), f); }

    // Members are destroyed in reverse order, so the group goes first and the subsystems, to which
    // m_info points, go last.
    std::unique_ptr<Codec::SubsystemCollection> m_subsystems;
    std::unique_ptr<Codec::V5CodecInfo> m_info;
    zrtest::GroupStore m_store{0, QStringLiteral("V5 link"), QStringLiteral("V5")};
    std::unique_ptr<CodecGroup> m_group;
};

QTEST_GUILESS_MAIN(TestV5Groups)
#include "tst_v5_groups.moc"
