// Damaged frames through the installed dsscodec.so: every prefix and seeded bit flips
// of the oracle frames, through every variant, with the filter on and tei, cic, cgpn and
// cdpn set, then all eight fields and both text queries. Nothing may crash or throw, and
// a frame that a DSS root with the same descriptions marks (or throws on) must decode as
// false.

#include "DamagedFrames.h"
#include "Decoder.h"
#include "InstalledDecoder.h"
#include "StackRoot.h"
#include "VariantTuning.h"

#include "dss.h"
#include "dsscorpus.h"
#include "dssframes.h"
#include "layer.h"
#include "listing.h"
#include "tree.h"

#include "dssfixture.h"

#include <QtTest>

#include <memory>
#include <random>

namespace f = dssframes;

class TstDssRobustness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedFrames_data();
    void damagedFrames();
};

void TstDssRobustness::damagedFrames_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("specs");
    QTest::addColumn<bool>("prefixes");
    for (const char* codec : {"DSS1/PRI", "EDSS1/PRI"}) {
        for (const char* specs : {"", "None|GSM A-bis"}) {
            QTest::addRow("%s %s prefixes", codec, specs) << codec << specs << true;
            QTest::addRow("%s %s bit flips", codec, specs) << codec << specs << false;
        }
    }
}

void TstDssRobustness::damagedFrames()
{
    QFETCH(QString, codec);
    QFETCH(QString, specs);
    QFETCH(bool, prefixes);
    QString why;
    std::unique_ptr<Codec::Decoder> installed = installedDecoder(codec, &why);
    QVERIFY2(installed, qPrintable(why));
    std::unique_ptr<Codec::CodecInfo> tuned = Codec::tuneCodecSpecs(installed->codecInfo(), specs, &why);
    QVERIFY2(tuned, qPrintable(why));
    std::unique_ptr<Codec::Decoder> d(tuned->newDecoder());
    QVERIFY(d && d->isReady());
    d->filter()->enabled = true;
    for (const auto& [key, value] : QList<std::pair<QString, QString>>{
             {"tei", "0"}, {"cic", "3"}, {"cgpn", "5*,?"}, {"cdpn", "12*,*#"}, {"cv", "16,31"}})
        QVERIFY(d->filter()->setField(key, value));

    std::vector<f::NamedFrame> corpus;
    for (const char* mix : {"lapd", "q931", "edss1", "faults", "abis"})
        for (f::NamedFrame& fr : f::findMix(mix)->build({}))
            corpus.push_back(std::move(fr));
    const QString layer3 = !specs.isEmpty() ? "abis" : codec.startsWith("EDSS1") ? "edss1" : "dss1";
    std::unique_ptr<dss::DSS> root = dsstest::rootWith({"lapd", layer3});
    QVERIFY(root);
    // True when the root decodes the frame without a marked level.
    const auto clean = [&](const f::Bytes& frame) {
        try {
            return !zrtest::StackDecode(*root, frame).top.isMarked();
        } catch (...) {
            return false;
        }
    };
    std::mt19937 rng(20270103);
    // One flip, two in every third copy.
    const zrtest::Damage damage{prefixes, 24, [](int copy, std::mt19937&) { return copy % 3 == 0 ? 2u : 1u; }};
    const QString layer3Text = tuned->getSubsystems().value(1);
    const zrtest::DamageRun run = zrtest::runDamaged(corpus, damage, rng, [&](const f::Bytes& frame) {
        try {
            const zrtest::HostView seen = zrtest::hostCalls(*d, frame, 8, layer3Text);
            if (seen.decoded && !d->lastDecodeOk())
                return QStringLiteral("decode() and lastDecodeOk() differ");
            if (seen.decoded && !clean(frame))
                return QStringLiteral("decode() true for a frame the root marks");
        } catch (...) {
            return QStringLiteral("an exception left the decoder");
        }
        return QString();
    });
    qInfo("%d frames decoded", run.decoded);
    QCOMPARE(run.failures, 0);
}

QTEST_GUILESS_MAIN(TstDssRobustness)
#include "tst_dss_robustness.moc"
