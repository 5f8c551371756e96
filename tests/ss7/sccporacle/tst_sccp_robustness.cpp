// Damaged frames through the installed sccpcodec.so: every prefix and seeded bit flips of
// every oracle frame, with the filter on and every key set, then all fields and both
// text queries. Nothing may crash or throw, a frame that a CCS7 root with the same
// descriptions marks (or throws on) decodes as false, and the on-demand listing equals
// the root's.

#include "Decoder.h"
#include "InstalledDecoder.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "listing.h"
#include "mtpfixture.h"
#include "sccpframes.h"

#include <QtTest>

#include <memory>
#include <optional>
#include <random>

using namespace ss7frames;

namespace {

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

class TestSccpRobustness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void damagedFrames_data();
    void damagedFrames();

private:
    bool run(const Bytes& frame, QString* why);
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
        for (const char* file : {"mtp2.db", "mtp3.db", "sccp.db", "tcap.db", "map.db"})
            engine::LoadDB((mtptest::descriptionDir() + file).c_str(), &m_root, 0, nullptr);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
}

bool TestSccpRobustness::run(const Bytes& frame, QString* why)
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
    static const uint8_t kEmpty = 0;
    const void* data = frame.empty() ? &kEmpty : frame.data();
    try {
        const bool ok = m_decoder->decode(data, unsigned(frame.size()));
        for (long key = 0; key < 10; ++key)
            (void)m_decoder->getField(key);
        const QString all = m_decoder->getAllAsText();
        (void)m_decoder->getTextBySubsystem(QStringLiteral("MAP"));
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

void TestSccpRobustness::damagedFrames_data()
{
    QTest::addColumn<bool>("prefixes");
    QTest::newRow("every prefix of every oracle frame") << true;
    QTest::newRow("seeded bit flips of every oracle frame") << false;
}

void TestSccpRobustness::damagedFrames()
{
    QFETCH(bool, prefixes);
    const std::vector<NamedFrame> corpus = sccp::sccpCorpus();
    std::mt19937 rng(20270103);
    constexpr int kFlipsPerFrame = 64;
    int failures = 0;
    int decoded = 0;
    auto report = [&](const NamedFrame& f, const Bytes& frame, const QString& why) {
        if (++failures > 20)
            return;
        const QByteArray hex =
            QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size())).toHex(' ');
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

QTEST_GUILESS_MAIN(TestSccpRobustness)
#include "tst_sccp_robustness.moc"
