// The V5 filter: keys, list handlers, the layer-2 switch and the names it binds.

#include "V5Filter.h"

#include "v5.h"
#include "v5filter.h"
#include "v5fixture.h"

#include <QtTest>

using v5::V5FilterData;

class TestV5Filter : public QObject {
    Q_OBJECT

private:
    // Demands the exact value 1, not just a non-zero byte, so a switch holding some other value
    // fails the check.
    static bool allOn(std::span<const uint8_t> s)
    {
        return std::all_of(s.begin(), s.end(), [](uint8_t b) { return b == 1; });
    }
    // Lists the indexes of the non-zero switches in ascending order, so the expected lists in the
    // rows must be ascending too.
    static QList<int> onIndexes(std::span<const uint8_t> s)
    {
        QList<int> on;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i])
                on.append(int(i));
        return on;
    }

private Q_SLOTS:
    void freshState()
    {
        v5::V5 root;
        Codec::V5Filter f(&root);
        QCOMPARE(f.getFields(), (QStringList{"v5lap_subsystems", "v5ptstn_messages", "v5control_messages",
                                             "v5protection_messages", "v5bcc_messages",
                                             "v5link_control_messages", "v5_showl2"}));
        const V5FilterData& d = *f.data();
        QCOMPARE(int(d.enabled), 1);
        QCOMPARE(int(d.lapv5ListActive), 0);
        QCOMPARE(int(d.showLayer2), 1);
        QVERIFY(allOn(d.lapv5Switches));
        for (const auto& g : d.groups) {
            QCOMPARE(int(g.active), 0);
            QVERIFY(allOn(g.switches));
        }
        QCOMPARE(QString::fromLatin1(d.lapv5Names[4]), QStringLiteral("V5 LinkControl"));
        QVERIFY(!d.lapv5Names[5]);
        // A key that was not set reads back as null even though its switches are on: getField
        // returns the stored text, not the state of the filter.
        for (const QString& key : f.getFields())
            QVERIFY(f.getField(key).isNull());
        QVERIFY(!f.setField("v5_unknown", "1"));
        QVERIFY(f.getField("v5_unknown").isNull());
    }

    void lists_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("group"); // -1 the LAPV5 switches
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<int>("active");
        // The switches cover 0 to 255, so 300 is dropped while 32 and 33 are kept. One accepted
        // entry is enough to make the list active.
        QTest::newRow("BCC 32,33,300") << "v5bcc_messages" << "32,33,300" << int(V5FilterData::Bcc)
                                       << QList<int>{32, 33} << 1;
        // 9 is outside the LAPV5 switches. A list with no accepted entry turns all switches off,
        // unlike the fresh state, but stays inactive.
        QTest::newRow("LAPV5 9") << "v5lap_subsystems" << "9" << -1 << QList<int>{} << 0;
        // Text that is not a number is skipped; if it were read as 0, switch 0 would come on here.
        QTest::newRow("LAPV5 x,2") << "v5lap_subsystems" << "x,2" << -1 << QList<int>{2} << 1;
        QTest::newRow("PSTN x only") << "v5ptstn_messages" << "x" << int(V5FilterData::Pstn)
                                     << QList<int>{} << 0;
        // The negative entry and the two empty ones at the end are skipped and do not spoil the
        // valid 16.
        QTest::newRow("control -1,16") << "v5control_messages" << "-1,16,,"
                                       << int(V5FilterData::Control) << QList<int>{16} << 1;
        QTest::newRow("protection 24") << "v5protection_messages" << "24"
                                       << int(V5FilterData::Protection) << QList<int>{24} << 1;
        QTest::newRow("link control 255,256") << "v5link_control_messages" << "255,256"
                                              << int(V5FilterData::LinkControl) << QList<int>{255} << 1;
    }
    void lists()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, group);
        QFETCH(QList<int>, on);
        QFETCH(int, active);
        v5::V5 root;
        Codec::V5Filter f(&root);
        QVERIFY(f.setField(key, value));
        // The text comes back exactly as given, including entries the handler dropped, such as the
        // 300 in the BCC row.
        QCOMPARE(f.getField(key), value);
        const V5FilterData& d = *f.data();
        if (group < 0) {
            QCOMPARE(onIndexes(d.lapv5Switches), on);
            QCOMPARE(int(d.lapv5ListActive), active);
        } else {
            QCOMPARE(onIndexes(d.groups[std::size_t(group)].switches), on);
            QCOMPARE(int(d.groups[std::size_t(group)].active), active);
        }
    }

    // Setting an empty list turns every switch back on but leaves the active flag at 1. A null
    // string behaves like an empty one, as the LAPV5 half shows. Code that reads active must
    // therefore not take it to mean that something is switched off.
    void activeNeverCleared()
    {
        v5::V5 root;
        Codec::V5Filter f(&root);
        QVERIFY(f.setField("v5ptstn_messages", "2"));
        QVERIFY(f.setField("v5ptstn_messages", ""));
        const auto& g = f.data()->groups[V5FilterData::Pstn];
        QCOMPARE(int(g.active), 1);
        QVERIFY(allOn(g.switches));
        QVERIFY(f.setField("v5lap_subsystems", "1"));
        QVERIFY(f.setField("v5lap_subsystems", QString()));
        QCOMPARE(int(f.data()->lapv5ListActive), 1);
        QVERIFY(allOn(f.data()->lapv5Switches));
    }

    void showLayer2_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("byte");
        QTest::newRow("0") << "0" << true << 0;
        QTest::newRow("1") << "1" << true << 1;
        QTest::newRow("2") << "2" << false << 1;
        // Text that is no number is accepted and gives 0, so it hides layer 2 just as "0" does.
        QTest::newRow("not a number") << "yes" << true << 0;
    }
    void showLayer2()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(int, byte);
        v5::V5 root;
        Codec::V5Filter f(&root);
        // Starting from 0 makes the row for 1 show a real change, and gives the refused value an
        // earlier text that getField must still return.
        QVERIFY(f.setField("v5_showl2", "0"));
        QCOMPARE(f.setField("v5_showl2", value), accepted);
        QCOMPARE(int(f.data()->showLayer2), byte);
        QCOMPARE(f.getField("v5_showl2"), accepted ? value : QStringLiteral("0"));
    }

    // Mend: range entries name nothing, in every group.
    void boundNames()
    {
        auto root = v5test::rootWith({"l3_probe"});
        QVERIFY(root);
        Codec::V5Filter f(root.get());
        const V5FilterData& d = *f.data();
        const auto& lc = d.groups[V5FilterData::LinkControl].names;
        // Scanning all 256 slots shows that 49 is named and also that nothing else in the link
        // control group is.
        QList<int> named;
        for (int t = 0; t < 256; ++t)
            if (lc[std::size_t(t)])
                named.append(t);
        QCOMPARE(named, QList<int>{49});
        QCOMPARE(QString::fromStdString(*d.groups[V5FilterData::Pstn].names[2]), QStringLiteral("Second two"));
        QVERIFY(!d.groups[V5FilterData::Pstn].names[3]);
        QCOMPARE(QString::fromStdString(*d.groups[V5FilterData::Protection].names[24]), QStringLiteral("PROT"));
        QCOMPARE(QString::fromStdString(*d.groups[V5FilterData::Bcc].names[32]), QStringLiteral("BCC"));
        QCOMPARE(QString::fromStdString(*d.groups[V5FilterData::Control].names[16]), QStringLiteral("CTL"));
    }

    // With no description loaded the filter can still be built; its message names are then empty
    // optionals, so a caller must test has_value before using one.
    void namesWithoutLayer3()
    {
        v5::V5 root;
        Codec::V5Filter f(&root);
        for (const auto& g : f.data()->groups)
            QVERIFY(std::none_of(g.names.begin(), g.names.end(), [](const auto& n) { return n.has_value(); }));
    }
};

QTEST_APPLESS_MAIN(TestV5Filter)
#include "tst_v5_filter.moc"
