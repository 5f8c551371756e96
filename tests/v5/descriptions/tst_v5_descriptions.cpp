// The LAPV5 and V5 descriptions: they load, name what the root and the decoder read, and
// group their message types as the filter does.

#include "v5fixture.h"
#include "v5filter.h"
#include "v5protocols.h"

#include "field.h"
#include "layer.h"
#include "listing.h"
#include "strcond.h"
#include "tree.h"

#include <QtTest>

#include <set>

namespace {

// The message types the standards define.
const std::set<int> kTypes{0,  1,  2,  3,  8,  9,  12, 13, 14, 16, 17, 18, 19, 24, 25, 26, 27,
                           28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 48, 49};

// Goes through all 256 octet values and not just the expected ones, so that a name given to a type
// outside kTypes shows up too.
std::set<int> namedTypes(const v5::V5L3Protocol& l3)
{
    std::set<int> named;
    for (int t = 0; t < 256; ++t)
        if (l3.messageName(t))
            named.insert(t);
    return named;
}

} // namespace

// All tests share one root, loaded once from the two descriptions. The first tests look only at
// what was loaded, while layer2Frames decodes short frames through the same root and checks the
// layers found and the frame type in the summary row.
class TestV5Descriptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_root = v5test::rootWith({"lapv5", "v5"});
        // Qt Test runs none of the other slots when initTestCase fails, so they may use m_root
        // without testing it.
        QVERIFY(m_root);
    }

    void protocols()
    {
        QCOMPARE(QString::fromStdString(m_root->protocol(v5::V5::LAPV5)->name()), QStringLiteral("LAPV5"));
        QCOMPARE(QString::fromStdString(m_root->protocol(v5::V5::L3)->name()), QStringLiteral("V5"));
        QVERIFY(m_root->lapv5()->dlLayer());
        QVERIFY(m_root->layer3()->header());
        QVERIFY(m_root->layer3()->mtype());
        // findIdByName gives a negative id for a name that the description does not declare.
        for (const char* name : {"InfoElement", "LengthOfContext", "pV5TimeSlotIdentification",
                                 "fV5TimeSlotNumber"})
            QVERIFY2(m_root->layer3()->findIdByName(name) >= 0, name);
    }

    void messageTypes()
    {
        const v5::V5L3Protocol& l3 = *m_root->layer3();
        // Comparing whole sets catches both a missing type and one too many.
        QCOMPARE(namedTypes(l3), kTypes);
        for (int t : kTypes)
            QVERIFY2(l3.getMessage(t), qPrintable(QString::number(t)));
        QCOMPARE(QString::fromStdString(*l3.messageName(1)), QStringLiteral("ESTABLISH ACK"));
        QCOMPARE(QString::fromStdString(*l3.messageName(19)), QStringLiteral("COMMON CONTROL ACK"));
        QCOMPARE(QString::fromStdString(*l3.messageName(26)), QStringLiteral("OS-SWITCH-OVER COM"));
        // Each type is named in its group's list and in no other.
        v5::V5FilterData data;
        // The lists have to be bound to this root first, because the loop below reads the names
        // from them.
        data.BindNames(m_root.get());
        for (int t : kTypes) {
            // Compares both ways: has_value() must be true in the group that groupOfType gives and
            // false in the others.
            for (int g = 0; g < v5::V5FilterData::kGroups; ++g)
                QCOMPARE(data.groups[std::size_t(g)].names[std::size_t(t)].has_value(),
                         g == v5::V5FilterData::groupOfType(t));
        }
    }

    // Only I frames on the V5 protocol addresses carry layer 3.
    void layer2Frames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("layers");
        // The five addresses 8176 to 8180 as two octets: FC E1 is (0xFC >> 2) * 128 + (0xE1 >> 1)
        // = 8064 + 112 = 8176, and FC E9 ends in 116 and gives 8180. Each frame repeats the
        // address, once for the envelope and once for the data link.
        const char* efs[] = {"FCE1", "FCE3", "FCE5", "FCE7", "FCE9"};
        for (const char* ef : efs) {
            const QString a = QString::fromLatin1(ef);
            const QString base = a + " " + a + " ";
            QTest::newRow(qPrintable(a + " RR")) << base + "0103" << "RR" << 1;
            QTest::newRow(qPrintable(a + " RNR")) << base + "0502" << "RNR" << 1;
            QTest::newRow(qPrintable(a + " REJ")) << base + "0900" << "REJ" << 1;
            QTest::newRow(qPrintable(a + " SABME")) << base + "7F" << "SABME" << 1;
            QTest::newRow(qPrintable(a + " UA")) << base + "73" << "UA" << 1;
            QTest::newRow(qPrintable(a + " DM")) << base + "1F" << "DM" << 1;
            QTest::newRow(qPrintable(a + " DISC")) << base + "53" << "DISC" << 1;
            QTest::newRow(qPrintable(a + " FRMR")) << base + "87" << "FRMR" << 1;
            // The empty type turns off the check of the summary column for this row; what counts
            // here is the second layer.
            QTest::newRow(qPrintable(a + " I")) << base + "0000 48 0101 02" << "" << 2;
        }
        QTest::newRow("ISDN UI") << "0011 0001 03 01" << "UI" << 1;
        QTest::newRow("ISDN XID") << "0011 0001 AF 01" << "XID" << 1;
        QTest::newRow("ISDN I") << "0011 0001 0000 08" << "I" << 1;
    }
    void layer2Frames()
    {
        QFETCH(QString, frame);
        QFETCH(QString, type);
        QFETCH(int, layers);
        const auto bytes = v5test::octets(frame.toLatin1().constData());
        engine::TSummaryRow row;
        engine::LevelMessage level(&row);
        engine::TLayerNode* nodes = nullptr;
        engine::CTree* tree = nullptr;
        m_root->Decode(bytes.data(), int32_t(bytes.size()), &level, &tree, nullptr, &nodes);
        // Decode hands back the layer nodes through a raw pointer, and the test has to free them;
        // taking them over before the first check does so even when a check returns early.
        std::unique_ptr<engine::TLayerNode> own(nodes);
        QVERIFY2(!level.isMarked(), qPrintable(v5test::listing(level)));
        // Layer 3 is the node found under 1; it has to be absent, not just empty, when one layer
        // is expected.
        QCOMPARE(bool(own->find(1)), layers == 2);
        if (!type.isEmpty())
            QCOMPARE(QString::fromUtf8(row.getColumn(6)), type);
    }

private:
    std::unique_ptr<v5::V5> m_root;
};

QTEST_APPLESS_MAIN(TestV5Descriptions)
#include "tst_v5_descriptions.moc"
