// The V5 filter decision over frames and settings; every row is judged with the layer
// tree of the decoding and with none, and the verdicts must agree.

#include "V5Filter.h"

#include "v5.h"
#include "v5filter.h"
#include "v5fixture.h"
#include "v5frontfixture.h"

#include "error.h"
#include "layer.h"

#include <QtTest>

using namespace v5fronttest;

namespace {

using Settings = QList<QPair<QString, QString>>;

// Runs one frame through FilterMessage and returns its verdict, 1 for shown and 0 for hidden.
// Without the tree the filter gets a null layer list and has to work from the octets; with it,
// Decode first builds the layers that are handed over.
int verdict(v5::V5& root, const v5::V5FilterData& data, const QByteArray& frame, bool withTree)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    const auto length = int32_t(frame.size());
    if (!withTree)
        return root.FilterMessage(bytes, length, &data, nullptr);
    engine::TLayerNode* layers = nullptr;
    engine::CTree* tree = nullptr;
    root.Decode(bytes, length, nullptr, &tree, nullptr, &layers);
    // Takes over the layer list before FilterMessage runs, so the nodes are freed on return and
    // also when the filter throws.
    std::unique_ptr<engine::TLayerNode> own(layers);
    return root.FilterMessage(bytes, length, &data, layers);
}

} // namespace

class TestV5Decision : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decision_data()
    {
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("expected");
        const QStringList real{"lapv5", "v5"};
        const Settings none;
        const char* all[] = {frames::establish, frames::signal, frames::portControl,
                             frames::allocation, frames::switchOver, frames::linkControl,
                             frames::rr, frames::sabme, frames::isdnI, frames::isdnRR};
        // With no setting no list is active, so these frames must all pass. The hex text is also
        // the row name, which makes a failing frame easy to find.
        for (const char* f : all)
            QTest::newRow(qPrintable(QStringLiteral("defaults %1").arg(QString::fromLatin1(f)))) << real << none << frame(f) << 1;

        // A message list judges the types of its own group. ESTABLISH has type 00, whose switch is
        // off, so it is hidden; SIGNAL has 02 and passes. PORT CONTROL has type 10 hex (16) in the
        // control group, whose list is inactive, and RR has no message type.
        const Settings pstn2{{"v5ptstn_messages", "2"}};
        QTest::newRow("PSTN 2 / ESTABLISH") << real << pstn2 << frame(frames::establish) << 0;
        QTest::newRow("PSTN 2 / SIGNAL") << real << pstn2 << frame(frames::signal) << 1;
        QTest::newRow("PSTN 2 / PORT CONTROL") << real << pstn2 << frame(frames::portControl) << 1;
        QTest::newRow("PSTN 2 / RR") << real << pstn2 << frame(frames::rr) << 1;

        // Switches 0 and 2 are PSTN and protection, so PORT CONTROL (switch 1) and ALLOCATION
        // (switch 3) are hidden. RR, SABME and the ISDN frames match no switch; for them v5_showl2
        // decides, and it is 1 unless set.
        const Settings lap02{{"v5lap_subsystems", "0,2"}};
        Settings lap02l2off = lap02;
        lap02l2off.append(QPair<QString, QString>("v5_showl2", "0"));
        QTest::newRow("LAPV5 0,2 / SIGNAL") << real << lap02 << frame(frames::signal) << 1;
        QTest::newRow("LAPV5 0,2 / PORT CONTROL") << real << lap02 << frame(frames::portControl) << 0;
        QTest::newRow("LAPV5 0,2 / SWITCH-OVER") << real << lap02 << frame(frames::switchOver) << 1;
        QTest::newRow("LAPV5 0,2 / ALLOCATION") << real << lap02 << frame(frames::allocation) << 0;
        QTest::newRow("LAPV5 0,2 / RR shown") << real << lap02 << frame(frames::rr) << 1;
        QTest::newRow("LAPV5 0,2 / ISDN shown") << real << lap02 << frame(frames::isdnI) << 1;
        QTest::newRow("LAPV5 0,2 showl2 0 / RR") << real << lap02l2off << frame(frames::rr) << 0;
        QTest::newRow("LAPV5 0,2 showl2 0 / SABME") << real << lap02l2off << frame(frames::sabme) << 0;
        QTest::newRow("LAPV5 0,2 showl2 0 / ISDN") << real << lap02l2off << frame(frames::isdnRR) << 0;
        QTest::newRow("LAPV5 0,2 showl2 0 / SIGNAL") << real << lap02l2off << frame(frames::signal) << 1;
        // v5_showl2 counts once the LAPV5 list is active. On its own a 0 hides nothing, so RR
        // still passes.
        QTest::newRow("showl2 0 alone / RR") << real << Settings{{"v5_showl2", "0"}} << frame(frames::rr) << 1;

        // LINK CONTROL has type 30 hex, which is 48, so a list of 4 leaves its switch off. The
        // same 4 given to v5lap_subsystems selects the link control group, and there the frame
        // passes.
        QTest::newRow("LC 4 / LINK CONTROL") << real << Settings{{"v5link_control_messages", "4"}}
                                             << frame(frames::linkControl) << 0;
        QTest::newRow("LC 48 / LINK CONTROL") << real << Settings{{"v5link_control_messages", "48"}}
                                              << frame(frames::linkControl) << 1;
        QTest::newRow("LAPV5 4 / LINK CONTROL") << real << Settings{{"v5lap_subsystems", "4"}}
                                                << frame(frames::linkControl) << 1;
        QTest::newRow("LAPV5 3 / ALLOCATION") << real << Settings{{"v5lap_subsystems", "3"}}
                                              << frame(frames::allocation) << 1;
        QTest::newRow("BCC 33 / ALLOCATION") << real << Settings{{"v5bcc_messages", "33"}}
                                             << frame(frames::allocation) << 0;

        // The frame ends before its message type. Under PSTN 2 it passes, so the absent type is
        // not read as 0, whose switch is off. Under LAPV5 1 it is hidden although v5_showl2 is 1,
        // so it is not judged as a bare layer-2 frame either.
        QTest::newRow("cut in HEADER, PSTN 2") << real << pstn2 << frame("FCE1 FCE1 0000 48") << 1;
        QTest::newRow("cut in HEADER, LAPV5 1") << real << Settings{{"v5lap_subsystems", "1"}}
                                                << frame("FCE1 FCE1 0000 48") << 0;

        // A 16-bit message type: 300 falls in link control with its switch off.
        const QStringList wide{"lap_items", "l3_wide"};
        QTest::newRow("type 300, LC inactive") << wide << none << frame("0100 48 012C") << 1;
        QTest::newRow("type 300, LC 49") << wide << Settings{{"v5link_control_messages", "49"}}
                                         << frame("0100 48 012C") << 0;
        // 012C hex is 300, past the last switch at 255. An active list hides such a type; were the
        // index clamped to 255, this row would pass.
        QTest::newRow("type 300, LC 255") << wide << Settings{{"v5link_control_messages", "255"}}
                                          << frame("0100 48 012C") << 0;
    }
    void decision()
    {
        QFETCH(QStringList, descriptions);
        QFETCH(Settings, settings);
        QFETCH(QByteArray, frame);
        QFETCH(int, expected);
        auto root = v5test::rootWith(descriptions);
        QVERIFY(root);
        Codec::V5Filter f(root.get());
        for (const auto& [key, value] : settings)
            f.setField(key, value);
        QCOMPARE(verdict(*root, *f.data(), frame, true), expected);
        QCOMPARE(verdict(*root, *f.data(), frame, false), expected);
    }

    // A list of 3 leaves type 0 off, which would hide ESTABLISH. Clearing enabled has to override
    // that list.
    void disabledPassesEverything()
    {
        auto root = v5test::rootWith({"lapv5", "v5"});
        QVERIFY(root);
        Codec::V5Filter f(root.get());
        f.setField("v5ptstn_messages", "3");
        f.data()->enabled = 0;
        QCOMPARE(verdict(*root, *f.data(), frame(frames::establish), false), 1);
    }

    // Null octets, a negative length and null filter data must each raise the same TError. The
    // root is a plain one with no description loaded, so the error comes from the arguments alone.
    void argumentChecks()
    {
        v5::V5 root;
        v5::V5FilterData data;
        const uint8_t octet = 0;
        for (int call = 0; call < 3; ++call) {
            try {
                if (call == 0)
                    root.FilterMessage(nullptr, 2, &data, nullptr);
                else if (call == 1)
                    root.FilterMessage(&octet, -1, &data, nullptr);
                else
                    root.FilterMessage(&octet, 1, nullptr, nullptr);
                // Reached when the call returned without throwing, which fails the test.
                QFAIL("no TError");
            } catch (const engine::TError& e) {
                QCOMPARE(QString::fromUtf8(e.where()), QStringLiteral("V5 FILTER"));
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid arguments"));
            }
        }
    }

};

QTEST_APPLESS_MAIN(TestV5Decision)
#include "tst_v5_decision.moc"
