// Damaged frames through the installed isupcodec.so: every prefix and seeded bit flips
// of every oracle frame, with the filter on and every key set, then all fields and both
// text queries. Nothing may crash or throw, and a frame that a CCS7 root with the same
// descriptions marks (or throws on) must decode as false. The listing, which the
// decoder makes on demand, must equal the root's.

#include "CodecCollection.h"
#include "Decoder.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "InstalledDecoder.h"
#include "isupframes.h"
#include "listing.h"
#include "mtpfixture.h"

#include <QtTest>

#include <memory>
#include <optional>
#include <random>

using namespace ss7frames;

namespace {

// getAllAsText's form of a level chain.
QString allAsText(const engine::LevelMessage* chain)
{
    QString text(QLatin1String(""));
    for (const engine::LevelMessage* level = chain; level; level = level->next()) {
        text += QLatin1String("Layer: ");
        for (const engine::TString* s = level->list(engine::LevelMessage::Full); s; s = s->getNext()) {
            if (!s->hasText())
                continue;
            text += QString::fromUtf8(s->getText());
            text += QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace

class TestIsupRobustness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void damagedFrames_data();
    void damagedFrames();
    void causeListFollowsCalls_data();
    void causeListFollowsCalls();

private:
    // Decodes one frame both ways; false (with a message) when a rule is broken.
    bool run(const Bytes& frame, QString* why);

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
        mtptest::loadMtp(m_root);
        engine::LoadDB((mtptest::descriptionDir() + "isup.db").c_str(), &m_root, 0, nullptr);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
}

bool TestIsupRobustness::run(const Bytes& frame, QString* why)
{
    bool reference = false;
    std::optional<QString> listing;
    try {
        const mtptest::Decoded decoded = mtptest::decode(m_root, frame);
        reference = !decoded.marked();
        listing = allAsText(decoded.level.get());
    } catch (const engine::TError&) {
        reference = false;
    }
    // A prefix of length 0 still hands over a valid pointer, as the monitor does.
    static const uint8_t kEmpty = 0;
    const void* data = frame.empty() ? &kEmpty : frame.data();
    try {
        const bool ok = m_decoder->decode(data, unsigned(frame.size()));
        for (long key = 0; key < 10; ++key)
            (void)m_decoder->getField(key);
        const QString all = m_decoder->getAllAsText();
        (void)m_decoder->getTextBySubsystem(QStringLiteral("ISUP"));
        if (listing && all != *listing) {
            *why = QStringLiteral("the listing differs from the root's");
            return false;
        }
        (void)m_decoder->filterPassed();
        if (ok && !reference) {
            *why = QStringLiteral("decode() true for a frame the root marks");
            return false;
        }
    } catch (...) {
        *why = QStringLiteral("an exception left the decoder");
        return false;
    }
    return true;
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
    const std::vector<NamedFrame> corpus = isup::oracleCorpus();
    std::mt19937 rng(20261230);
    constexpr int kFlipsPerFrame = 48;
    int failures = 0;
    int decoded = 0;
    auto report = [&](const NamedFrame& f, const Bytes& frame, const QString& why) {
        if (++failures > 20)
            return;
        const QByteArray hex =
            QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()))
                .toHex(' ');
        qWarning("%s (%s): %s", f.name.c_str(), hex.constData(), qPrintable(why));
    };
    for (const NamedFrame& f : corpus) {
        QString why;
        if (prefixes) {
            for (size_t n = 0; n <= f.bytes.size(); ++n) {
                const Bytes frame(f.bytes.begin(), f.bytes.begin() + qsizetype(n));
                ++decoded;
                if (!run(frame, &why))
                    report(f, frame, why);
            }
            continue;
        }
        for (int k = 0; k < kFlipsPerFrame && !f.bytes.empty(); ++k) {
            Bytes frame = f.bytes;
            const unsigned flips = 1 + rng() % 4;
            for (unsigned b = 0; b < flips; ++b) {
                const size_t bit = rng() % (frame.size() * 8);
                frame[bit / 8] ^= uint8_t(1u << (bit % 8));
            }
            ++decoded;
            if (!run(frame, &why))
                report(f, frame, why);
        }
    }
    qInfo("%d damaged frames decoded, %d failures", decoded, failures);
    QCOMPARE(failures, 0);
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
