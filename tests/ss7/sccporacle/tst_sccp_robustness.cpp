// Damaged frames through the installed sccpcodec.so: every prefix and seeded bit flips of
// every oracle frame, with the filter on and every key set, then all fields and both
// text queries. Nothing may crash or throw, a frame that a CCS7 root with the same
// descriptions marks (or throws on) decodes as false, and the on-demand listing equals
// the root's.

#include "DamagedFrames.h"
#include "Decoder.h"
#include "InstalledDecoder.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "mtpfixture.h"
#include "sccpframes.h"

#include <QtTest>

#include <memory>
#include <random>

using namespace ss7frames;

class TestSccpRobustness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void damagedFrames_data();
    void damagedFrames();

private:
    QString broken(const Bytes& frame);
    std::unique_ptr<Codec::Decoder> m_decoder;
    ss7::CCS7 m_root;
};
void TestSccpRobustness::initTestCase()
{
    QString why;
    m_decoder = installedDecoder(QStringLiteral("SS7/TCAP"), &why);
    QVERIFY2(m_decoder, qPrintable(why));
    Codec::Decoder::Filter* filter = m_decoder->filter();
    QVERIFY(filter);
    filter->enabled = true;
    const QList<std::pair<QString, QString>> keys{
        {"ni", "0,2,3"}, {"opc", "1*,?00,16383"}, {"dpc", "*"}, {"swap_pc", "1"},
        {"messages", "1,9,10,17,18"}, {"show_unknown_messages", "1"},
        {"tcap_messages", "0,1,2,3,4"}, {"show_unknown_tcap_messages", "1"}, {"skip_fisu", "1"}};
    for (const auto& kv : keys)
        QVERIFY2(filter->setField(kv.first, kv.second), qPrintable(kv.first));
    QCOMPARE(filter->getFields().size(), keys.size());
    try {
        mtptest::loadSccp(m_root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
}

QString TestSccpRobustness::broken(const Bytes& frame)
{
    zrtest::Reference reference;
    try {
        const mtptest::Decoded decoded = mtptest::decode(m_root, frame);
        reference = {!decoded.marked(), QString::fromUtf8(decoded.hostListing())};
    } catch (const engine::TError&) {
    }
    return zrtest::brokenAgainst(*m_decoder, frame, 10, QStringLiteral("MAP"), reference);
}

void TestSccpRobustness::damagedFrames_data()
{
    QTest::addColumn<bool>("prefixes");
    QTest::newRow("every prefix of every oracle frame") << true;
    QTest::newRow("seeded bit flips of every oracle frame") << false;
}

void TestSccpRobustness::damagedFrames()
{
    QFETCH(bool, prefixes);
    std::mt19937 rng(20270103);
    const zrtest::Damage damage{prefixes, 64, zrtest::oneToFourFlips};
    const zrtest::DamageRun run = zrtest::runDamaged(sccp::sccpCorpus(), damage, rng,
                                                     [this](const Bytes& frame) { return broken(frame); });
    qInfo("%d damaged frames decoded, %d failures", run.decoded, run.failures);
    QCOMPARE(run.failures, 0);
}

QTEST_GUILESS_MAIN(TestSccpRobustness)
#include "tst_sccp_robustness.moc"
