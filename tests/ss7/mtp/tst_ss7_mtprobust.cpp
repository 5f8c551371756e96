// Every prefix and seeded bit flips of every MTP corpus frame through Decode and then
// FilterMessage with every filter key set: TError or listing lines, nothing else. Run
// under ASan/UBSan by the sanitizer build.

#include "ccs7.h"
#include "error.h"
#include "layer.h"
#include "listing.h"
#include "mtpfixture.h"
#include "ss7filter.h"
#include "ss7frames.h"

#include <QtTest>

#include <memory>
#include <random>
#include <vector>

using namespace ss7frames;

namespace {

constexpr int kFlipVariants = 200;
// A fixed seed gives the same flips on each run, so a failing variant can be produced again. The
// numbers come straight from the generator, whose sequence the standard fixes, and not from a
// library distribution, which may differ between platforms.
constexpr uint32_t kSeed = 20261230;

// The filters the frames go through: as created, and with every key set in two ways.
std::vector<std::unique_ptr<ss7::LSCCS7Filter>> makeFilters(const ss7::CCS7& root)
{
    // Three filters result: one as constructed, then variants 0 and 1 with the opposite settings
    // in many keys.
    std::vector<std::unique_ptr<ss7::LSCCS7Filter>> filters;
    filters.push_back(std::make_unique<ss7::LSCCS7Filter>());
    for (int variant = 0; variant < 2; ++variant) {
        auto f = std::make_unique<ss7::LSCCS7Filter>();
        // Bound to the root's names before the switches are set; the loops below take the size of
        // each switch list as it stands then.
        f->BindNames(&root);
        // Variant 0 uses wildcards alone. Variant 1 mixes wildcards with plain numbers in a comma
        // list, to reach the list handling too.
        ss7::LSCCS7Filter::setPattern(f->opcPattern, variant ? "1*,?00,16383" : "*");
        // The second form brings in a negative number and a space after the comma.
        ss7::LSCCS7Filter::setPattern(f->dpcPattern, variant ? "2??,-1, 0" : "*?*?*");
        ss7::LSCCS7Filter::setPattern(f->niPattern, variant ? "2,3" : "?");
        // The second form has a range with a wildcard and an empty item between two commas, input
        // that the pattern code must get through without a foreign exception.
        ss7::LSCCS7Filter::setPattern(f->cicPattern, variant ? "1-3*,,4095" : "*");
        f->setCallingNumber(variant ? "123*" : "*");
        f->setCalledNumber(variant ? "?9*" : "*");
        f->isupFilterUsed = 1;
        f->showUnknown = variant;
        f->swapPointCodes = variant;
        f->noAddressFilter = 0;
        // Variant 0 turns on the odd entries and variant 1 the even ones, so across the two each
        // switch is tried both on and off.
        for (size_t i = 0; i < f->messageSwitches.size(); ++i)
            f->messageSwitches[i] = uint8_t((i + size_t(variant)) % 2);
        f->sccpFilterOn = 1;
        // The same in both variants: entries 0, 3, 6 and so on are on.
        for (size_t i = 0; i < f->sccpSwitches.size(); ++i)
            f->sccpSwitches[i] = uint8_t(i % 3 == 0);
        f->tcapFilterOn = 1;
        for (size_t i = 0; i < f->tcapSwitches.size(); ++i)
            f->tcapSwitches[i] = uint8_t((i + size_t(variant)) % 2);
        filters.push_back(std::move(f));
    }
    return filters;
}

// Variants of one frame: every prefix, the whole frame included, then frames with one to
// four bits flipped.
std::vector<Bytes> variants(const Bytes& frame, std::mt19937& random)
{
    std::vector<Bytes> out;
    // The bound is inclusive, so the empty frame and the whole frame are both among the prefixes:
    // three octets give four of them.
    for (size_t n = 0; n <= frame.size(); ++n)
        out.emplace_back(frame.begin(), frame.begin() + std::ptrdiff_t(n));
    for (int v = 0; v < kFlipVariants; ++v) {
        Bytes flipped = frame;
        const int flips = 1 + int(random() % 4);
        for (int k = 0; k < flips; ++k) {
            // Needs a non-empty frame, as the modulus would be zero otherwise. Bit 13, for
            // example, is bit 5 of octet 1. The same bit may come up twice and flip back.
            const uint32_t bit = random() % uint32_t(flipped.size() * 8);
            flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
        }
        out.push_back(std::move(flipped));
    }
    return out;
}

} // namespace

class TestMtpRobust : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void corpusVariants();

private:
    ss7::CCS7 m_root;
};

void TestMtpRobust::initTestCase()
{
    try {
        mtptest::loadMtp(m_root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
}

void TestMtpRobust::corpusVariants()
{
    // Built once and used for all frames, so the filters also have to cope with whatever mix of
    // frames came before.
    const std::vector<std::unique_ptr<ss7::LSCCS7Filter>> filters = makeFilters(m_root);
    // One generator runs through the whole corpus, so adding or moving a frame changes the flips
    // of the frames after it.
    std::mt19937 random(kSeed);
    int frames = 0, marked = 0, decodeErrors = 0, filterErrors = 0, passed = 0;
    for (const NamedFrame& f : mtpCorpus()) {
        for (const Bytes& frame : variants(f.bytes, random)) {
            ++frames;
            // A copy of exactly the frame's size, so ASan sees any read past its end.
            const auto data = std::make_unique<uint8_t[]>(std::max<size_t>(frame.size(), 1));
            std::copy(frame.begin(), frame.end(), data.get());
            const int32_t length = int32_t(frame.size());

            // New for each variant, so nothing carries over from the previous frame. level is
            // given the address of row, so row is declared first and destroyed last.
            engine::TSummaryRow row;
            engine::LevelMessage level(&row);
            engine::CTree* tree = nullptr;
            engine::TLayerNode* rawLayers = nullptr;
            std::string remark;
            try {
                m_root.Decode(data.get(), length, &level, &tree, &remark, &rawLayers);
            } catch (const engine::TError&) {
                ++decodeErrors;
                // A throwing Decode must leave the pointer null: nobody here would free a chain
                // handed out together with an exception.
                QVERIFY(!rawLayers);
                continue;
            } catch (...) {
                // Anything but TError breaks the contract under test, so the message names the
                // corpus frame and the test stops.
                QFAIL(qPrintable(QStringLiteral("Decode threw a foreign exception on a variant of ") +
                                 QString::fromStdString(f.name)));
            }
            // Takes ownership before the next check can return from the function, so the chain is
            // freed on each path.
            const std::unique_ptr<engine::TLayerNode> layers(rawLayers);
            QVERIFY2(layers, f.name.c_str());
            // The chain starts with the MTP2 layer, key 0, even for an empty or damaged frame that
            // decodes without an exception.
            QCOMPARE(layers->key(), 0);
            if (level.isMarked())
                ++marked;
            for (const auto& filter : filters) {
                // Each filter has its own try block, so a TError from one still lets the others
                // see the frame.
                try {
                    passed += m_root.FilterMessage(data.get(), length, filter.get(), layers.get()) ? 1 : 0;
                } catch (const engine::TError&) {
                    ++filterErrors;
                } catch (...) {
                    QFAIL(qPrintable(QStringLiteral("FilterMessage threw a foreign exception on a "
                                                    "variant of ") +
                                     QString::fromStdString(f.name)));
                }
            }
        }
    }
    qInfo("%d frames: %d with marked lines, %d decode errors, %d filter errors, %d passes",
          frames, marked, decodeErrors, filterErrors, passed);
    // A frame of ten octets gives 11 prefixes and 200 flipped copies, 211 variants. A corpus that
    // shrank to a few frames would fail here and not pass unnoticed.
    QVERIFY(frames > 10000);
    // Prefixes shorter than their header must have been reported.
    QVERIFY(marked + decodeErrors > 0);
}

QTEST_GUILESS_MAIN(TestMtpRobust)
#include "tst_ss7_mtprobust.moc"
