// Damaged V5 frames through the installed plug-in with the filter on and every list
// set: every prefix and seeded bit flips of every oracle frame. Nothing may crash or
// escape, and the on-demand listing equals a directly decoded V5 root's.

#include "v5fixture.h"
#include "v5frames.h"

#include "Decoder.h"
#include "InstalledDecoder.h"

#include "error.h"
#include "layer.h"
#include "listing.h"

#include <QtTest>

#include <random>

class TestV5Robustness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_decoder = installedDecoder(QStringLiteral("V5"), &error);
        QVERIFY2(m_decoder && m_decoder->isReady(), qPrintable(error));
        Codec::Decoder::Filter* f = m_decoder->filter();
        QVERIFY(f);
        f->enabled = true;
        const QStringList lists{"v5lap_subsystems", "v5ptstn_messages", "v5control_messages",
                                "v5protection_messages", "v5bcc_messages", "v5link_control_messages"};
        for (const QString& key : lists)
            QVERIFY(f->setField(key, key == "v5lap_subsystems" ? "0,1,2,3" : "0,2,16,24,32,48"));
        QVERIFY(f->setField("v5_showl2", "0"));
        m_root = v5test::rootWith({"lapv5", "v5"});
        QVERIFY(m_root);
    }

    void damagedFrames()
    {
        std::mt19937 random(7);
        int frames = 0;
        for (const v5frames::V5Frame& f : v5frames::oracleFrames()) {
            std::vector<v5frames::Bytes> damaged;
            for (std::size_t n = 0; n <= f.bytes.size(); ++n)
                damaged.emplace_back(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(n));
            for (int k = 0; k < 16 && !f.bytes.empty(); ++k) {
                v5frames::Bytes b = f.bytes;
                const std::size_t bit = random() % (b.size() * 8);
                b[bit / 8] ^= uint8_t(1u << (bit % 8));
                damaged.push_back(std::move(b));
            }
            for (const v5frames::Bytes& b : damaged) {
                ++frames;
                const bool ok = m_decoder->decode(b.data(), unsigned(b.size()));
                for (long key = 0; key < 3; ++key)
                    m_decoder->getField(key);
                const QString all = m_decoder->getAllAsText();
                const QString text = m_decoder->getTextBySubsystem("LAPV5") + m_decoder->getTextBySubsystem("V5");
                engine::TSummaryRow row;
                engine::LevelMessage level(&row);
                bool threw = false;
                try {
                    m_root->Decode(b.data(), int32_t(b.size()), &level, nullptr, nullptr, nullptr);
                } catch (const engine::TError&) {
                    threw = true;
                }
                if (threw) {
                    QVERIFY(!ok);
                    continue;
                }
                QCOMPARE(ok, !level.isMarked());
                QCOMPARE(text, v5test::listing(level));
                QVERIFY(all.endsWith(QStringLiteral("----------\n")));
            }
        }
        qInfo("%d damaged frames", frames);
    }

private:
    std::unique_ptr<Codec::Decoder> m_decoder;
    std::unique_ptr<v5::V5> m_root;
};

QTEST_GUILESS_MAIN(TestV5Robustness)
#include "tst_v5_robustness.moc"
