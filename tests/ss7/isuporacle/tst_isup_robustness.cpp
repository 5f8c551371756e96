// Damaged frames through the installed isupcodec.so: every prefix and seeded bit flips
// of every oracle frame, with the filter on and every key set, then all fields and both
// text queries. Nothing may crash or throw, and a frame that a CCS7 root with the same
// descriptions marks (or throws on) must decode as false. The listing, which the
// decoder makes on demand, must equal the root's.

#include "CodecCollection.h"
#include "DamagedFrames.h"
#include "Decoder.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "InstalledDecoder.h"
#include "isupframes.h"
#include "mtpfixture.h"

#include <QtTest>

#include <memory>
#include <random>

using namespace ss7frames;

class TestIsupRobustness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void damagedFrames_data();
    void damagedFrames();
    void causeListFollowsCalls_data();
    void causeListFollowsCalls();

private:
    // Decodes one frame both ways; why a rule is broken, or a null string.
    QString broken(const Bytes& frame);

    std::unique_ptr<Codec::Decoder> m_decoder;
    ss7::CCS7 m_root;
};

void TestIsupRobustness::initTestCase()
{
    QString why;
    m_decoder = installedDecoder(QStringLiteral("SS7/ISUP"), &why);
    QVERIFY2(m_decoder, qPrintable(why));
    Codec::Decoder::Filter* filter = m_decoder->filter();
    QVERIFY(filter);
    filter->enabled = true;
    const QList<std::pair<QString, QString>> keys{
        {"ni", "0,2,3"}, {"opc", "1*,?00,16383"}, {"dpc", "*"}, {"cic", "1*,4095"},
        {"swap_pc", "1"}, {"cgpn", "49*,?"}, {"cdpn", "4930*,12?45,*f"},
        {"messages", "1,2,6,9,12,16,44"}, {"show_unknown_messages", "1"}, {"skip_fisu", "1"},
        {"cv", "16,17,31,127"}, {"show_unknown_cv", "1"},
    };
    for (const auto& kv : keys)
        QVERIFY2(filter->setField(kv.first, kv.second), qPrintable(kv.first));
    QCOMPARE(filter->getFields().size(), keys.size());

    try {
        mtptest::loadIsup(m_root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
}

QString TestIsupRobustness::broken(const Bytes& frame)
{
    zrtest::Reference reference;
    try {
        const mtptest::Decoded decoded = mtptest::decode(m_root, frame);
        reference = {!decoded.marked(), QString::fromUtf8(decoded.hostListing())};
    } catch (const engine::TError&) {
    }
    return zrtest::brokenAgainst(*m_decoder, frame, 10, QStringLiteral("ISUP"), reference);
}

void TestIsupRobustness::damagedFrames_data()
{
    QTest::addColumn<bool>("prefixes");
    QTest::newRow("every prefix of every oracle frame") << true;
    QTest::newRow("seeded bit flips of every oracle frame") << false;
}

void TestIsupRobustness::damagedFrames()
{
    QFETCH(bool, prefixes);
    std::mt19937 rng(20261230);
    const zrtest::Damage damage{prefixes, 48, zrtest::oneToFourFlips};
    const zrtest::DamageRun run = zrtest::runDamaged(isup::oracleCorpus(), damage, rng,
                                                     [this](const Bytes& frame) { return broken(frame); });
    qInfo("%d damaged frames decoded, %d failures", run.decoded, run.failures);
    QCOMPARE(run.failures, 0);
}

void TestIsupRobustness::causeListFollowsCalls_data()
{
    QTest::addColumn<QString>("cv");
    QTest::addColumn<QList<bool>>("verdicts");
    // The IAM carries no cause; the call it opens still lets its REL through the list.
    QTest::newRow("cdpn and cv 16") << QStringLiteral("16") << QList<bool>{false, true, false};
    QTest::newRow("cdpn and cv 17") << QStringLiteral("17") << QList<bool>{false, false, false};
    QTest::newRow("cdpn alone") << QString() << QList<bool>{true, true, true};
}

// A user's "REL with cause 16 on calls to 4930*" over IAM, REL and RLC of one circuit.
void TestIsupRobustness::causeListFollowsCalls()
{
    QFETCH(QString, cv);
    QFETCH(QList<bool>, verdicts);

    QString why;
    const std::unique_ptr<Codec::Decoder> decoder = installedDecoder(QStringLiteral("SS7/ISUP"), &why);
    QVERIFY2(decoder, qPrintable(why));
    Codec::Decoder::Filter* filter = decoder->filter();
    QVERIFY(filter->setField(QStringLiteral("cdpn"), QStringLiteral("4930*")));
    if (!cv.isNull())
        QVERIFY(filter->setField(QStringLiteral("cv"), cv));
    filter->enabled = true;

    const Sio sio{si::ISUP, 2};
    const RoutingLabel label{200, 100, 7};
    isup::Message iam;
    iam.cic = 7;
    iam.type = isup::msg::IAM;
    iam.fixed = {0x00, 0x20, 0x01, 0x0a, 0x00};
    iam.variable = {isup::calledPartyNumber("4930123")};
    iam.optionalPart = true;
    isup::Message rel;
    rel.cic = 7;
    rel.type = isup::msg::REL;
    rel.variable = {isup::causeIndicators(16)};
    rel.optionalPart = true;
    isup::Message rlc;
    rlc.cic = 7;
    rlc.type = isup::msg::RLC;
    rlc.optionalPart = true;

    QList<bool> seen;
    for (const isup::Message& m : {iam, rel, rlc}) {
        const Bytes frame = msu(sio, label, isup::encode(m));
        QVERIFY(decoder->decode(frame.data(), unsigned(frame.size())));
        seen << decoder->filterPassed();
    }
    QCOMPARE(seen, verdicts);
}

QTEST_GUILESS_MAIN(TestIsupRobustness)
#include "tst_isup_robustness.moc"
