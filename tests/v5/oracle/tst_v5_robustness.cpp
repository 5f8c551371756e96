// Damaged V5 frames through the installed plug-in with the filter on and every list
// set: every prefix and seeded bit flips of every oracle frame. Nothing may crash or
// escape, and the on-demand listing equals a directly decoded V5 root's.

#include "v5fixture.h"
#include "v5frames.h"

#include "DamagedFrames.h"
#include "Decoder.h"
#include "InstalledDecoder.h"
#include "StackRoot.h"

#include "error.h"

#include <QtTest>

#include <memory>
#include <random>
#include <vector>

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
        const zrtest::Damage prefixes{true};
        const zrtest::Damage flips{false, 16, [](int, std::mt19937&) { return 1u; }};
        int frames = 0;
        for (const v5frames::V5Frame& f : v5frames::oracleFrames()) {
            std::vector<zrtest::Octets> damaged = zrtest::damagedCopies(f.bytes, prefixes, random);
            for (zrtest::Octets& b : zrtest::damagedCopies(f.bytes, flips, random))
                damaged.push_back(std::move(b));
            for (const zrtest::Octets& b : damaged) {
                ++frames;
                const zrtest::HostView seen = zrtest::hostCalls(*m_decoder, b, 3, QStringLiteral("LAPV5"));
                const QString text = m_decoder->getTextBySubsystem("LAPV5") + m_decoder->getTextBySubsystem("V5");
                std::unique_ptr<zrtest::StackDecode> root;
                try {
                    root = std::make_unique<zrtest::StackDecode>(*m_root, b);
                } catch (const engine::TError&) {
                }
                if (!root) {
                    QVERIFY(!seen.decoded);
                    continue;
                }
                QCOMPARE(seen.decoded, !root->top.isMarked());
                QCOMPARE(text, v5test::listing(root->top));
                QVERIFY(seen.listing.endsWith(QStringLiteral("----------\n")));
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
