/*
 * Runs a fixed list of hex frames through one decoding root and prints, for each, three summary
 * columns, the marked flag, the root's remark and the full listing. Beyond the check that the root
 * loads, nothing is asserted: the output is there to be read.
 */
#include "v5fixture.h"
#include "listing.h"
#include "error.h"
#include "layer.h"
#include "tree.h"
#include <QtTest>
class Scratch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void run()
    {
        auto root = v5test::rootWith({"lapv5", "v5"});
        // QVERIFY leaves run() on failure, so the loop below never uses a null root.
        QVERIFY(root);
        const char* frames[] = {
            "FCE1 FCE1 0000 48 0101 00",
            "FCE1 FCE1 0204 48 0101 02 0001 81 85",
            "FCE1 FCE1 0101",
            "FCE5 FCE5 7F",
            "FCE5 FCE5 73",
            "FCE5 FCE5 0204 48 8003 20 4002 0101 4202 0105",
            "0011 0001 0002 0801 0105",
            "0011 0001 03 AB",
            "FCE1 FCE1 0000 48 0101 0B",
            "FCE1 FCE1 0101 AA",
            "FCE3 FCE3 0000 48 0101 12 2101 80 2201 05",
        };
        for (const char* f : frames) {
            auto bytes = v5test::octets(f);
            engine::TSummaryRow row;
            engine::LevelMessage level(&row);
            engine::CTree* tree = nullptr;
            engine::TLayerNode* layers = nullptr;
            try {
                root->Decode(bytes.data(), int32_t(bytes.size()), &level, &tree, nullptr, &layers);
            } catch (const engine::TError& e) {
                // A throw is reported and the frame goes on, so the lines below print whatever had
                // been filled in by then.
                qWarning("throw %s %s", e.where(), e.what());
            }
            // Takes the layers after a throw too; if the pointer was never set, this owns nothing.
            std::unique_ptr<engine::TLayerNode> own(layers);
            qWarning("=== %s  c2=%s c6=%s c10=%s marked=%d remark=%s", f, row.getColumn(2), row.getColumn(6),
                     row.getColumn(10), int(level.isMarked()), root->lapv5Remark().c_str());
            qWarning("%s", qPrintable(v5test::listing(level)));
        }
    }
};
QTEST_APPLESS_MAIN(Scratch)
#include "tst_v5_scratch.moc"
