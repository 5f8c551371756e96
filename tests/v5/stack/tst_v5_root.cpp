// The V5 root and its protocol classes over small test descriptions and the real ones.

#include "StackRoot.h"
#include "v5fixture.h"
#include "v5protocols.h"

#include "error.h"
#include "layer.h"
#include "listing.h"
#include "tree.h"

#include <QtTest>

#include <array>

using engine::CTree;
using engine::LevelMessage;
using engine::TError;
using engine::TLayerNode;

namespace {

// One decode with its listing, output tree and layer tree.
struct Decoded : zrtest::StackDecode {
    using StackDecode::StackDecode;

    QString column(int n) const { return QString::fromUtf8(row.getColumn(n)); }
    QString text() const { return v5test::listing(top); }
    int levels() const { return v5test::levelCount(top); }
};

std::unique_ptr<Decoded> decode(v5::V5& root, const char* hex)
{
    return std::make_unique<Decoded>(root, v5test::octets(hex));
}

// The value of the header's "Seen" container: the group code while layer 3 decoded.
int seenCode(v5::V5& root, const CTree* l3Tree)
{
    engine::TProtocol* p = root.protocol(v5::V5::L3);
    const int header = p->findIdByName("HEADER");
    const int seen = p->findIdByName("Seen");
    return l3Tree->GetValueByPath(std::array<int, 2>{header, seen});
}

} // namespace

class TestV5Root : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void items_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("levels");
        QTest::addColumn<QString>("column2");
        QTest::addColumn<int>("code");
        QTest::newRow("v5_PSTN") << "0100 48 01" << 2 << "V5 PSTN" << 8176;
        QTest::newRow("v5_CC") << "0200 48 10" << 2 << "V5 CC" << 8177;
        QTest::newRow("v5_BCC") << "0300 48 20" << 2 << "V5 BCC" << 8178;
        QTest::newRow("v5_Prot") << "0400 48 18" << 2 << "V5 PROTECTION" << 8179;
        QTest::newRow("v5_LC") << "0500 48 30" << 2 << "V5 LC" << 8180;
        QTest::newRow("v5_ISDN") << "0600" << 1 << "LAP_V5" << -1;
        QTest::newRow("other item") << "0700" << 1 << "LAP_V5" << -1;
        QTest::newRow("no item") << "0000" << 1 << "LAP_V5" << -1;
    }
    void items()
    {
        QFETCH(QString, frame);
        QFETCH(int, levels);
        QFETCH(QString, column2);
        QFETCH(int, code);
        auto root = v5test::rootWith({"lap_items", "l3_probe"});
        QVERIFY(root);
        auto d = decode(*root, frame.toLatin1().constData());
        QCOMPARE(d->result, 1);
        QCOMPARE(d->levels(), levels);
        QCOMPARE(d->column(2), column2);
        QVERIFY(!d->top.isMarked());
        // Mend: the root node is handed out also when no item names a group.
        QVERIFY(d->layers);
        QCOMPARE(d->layers->key(), 0);
        QVERIFY(d->layers->getTree());
        TLayerNode* l3 = d->layers->find(1);
        if (code < 0) {
            QVERIFY(!l3);
            QCOMPARE(d->tree, d->layers->getTree());
            return;
        }
        QVERIFY(l3);
        QCOMPARE(d->tree, l3->getTree());
        QCOMPARE(seenCode(*root, l3->getTree()), code);
        QCOMPARE(QString::fromUtf8(d->top.next()->list(LevelMessage::Full)->getText()),
                 QStringLiteral("V5"));
    }

    void groupCodeKeptAcrossFrames()
    {
        auto root = v5test::rootWith({"lap_items", "l3_probe"});
        QVERIFY(root);
        decode(*root, "0300 48 20");
        QCOMPARE(root->context().groupCode, 8178);
        decode(*root, "0600");
        QCOMPARE(root->context().groupCode, 8178);
        decode(*root, "0100 48 01");
        QCOMPARE(root->context().groupCode, 8176);
    }

    void withoutLayers()
    {
        auto root = v5test::rootWith({"lap_items", "l3_probe"});
        QVERIFY(root);
        const auto bytes = v5test::octets("0100 48 01");
        CTree* tree = reinterpret_cast<CTree*>(1);
        QCOMPARE(root->Decode(bytes.data(), int32_t(bytes.size()), nullptr, &tree, nullptr, nullptr), 1);
        QVERIFY(!tree);
    }

    void slotErrors_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("CreateProtocol(2)") << 0 << "V5 :: Create Protocol" << "Invalid protocol Id";
        QTest::newRow("KillProtocol(5)") << 1 << "V5 :: Kill Protocol" << "Invalid protocol Id";
        QTest::newRow("AddComponent empty") << 2 << "V5 add component" << "Required protocol not exist";
        QTest::newRow("AddMessage empty") << 3 << "V5 add message" << "Required protocol not exist";
        QTest::newRow("Decode null data") << 4 << "V5 :: Decode" << "Invalid arguments";
        QTest::newRow("Decode negative") << 5 << "V5 :: Decode" << "Invalid arguments";
    }
    void slotErrors()
    {
        QFETCH(int, call);
        QFETCH(QString, where);
        QFETCH(QString, message);
        v5::V5 root;
        const uint8_t octet = 0;
        try {
            switch (call) {
            case 0: root.CreateProtocol(2, "X", 0, nullptr); break;
            case 1: root.KillProtocol(5); break;
            case 2: root.AddComponent(1, nullptr); break;
            case 3: root.AddMessage(0, nullptr); break;
            case 4: root.Decode(nullptr, 3, nullptr, nullptr, nullptr, nullptr); break;
            default: root.Decode(&octet, -1, nullptr, nullptr, nullptr, nullptr); break;
            }
            QFAIL("no TError");
        } catch (const TError& e) {
            QCOMPARE(QString::fromUtf8(e.where()), where);
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void unknownType()
    {
        auto root = v5test::rootWith({"lap_items", "l3_probe"});
        QVERIFY(root);
        auto d = decode(*root, "0100 48 09 AABB");
        QVERIFY(d->top.isMarked());
        const QString text = d->text();
        QVERIFY2(text.contains("V5 : Unknown message type (9 Hex)"), qPrintable(text));
        QVERIFY(text.contains("Remainder:AA BB"));
        QVERIFY(!text.contains("Error:"));
    }

    // Mend: octets after the last layer are reported.
    void trailingOctets_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("remainder");
        QTest::newRow("RR") << "FCE1 FCE1 0101 AA" << "Remainder:AA";
        QTest::newRow("SABME") << "FCE5 FCE5 7F 0102" << "Remainder:01 02";
        QTest::newRow("ISDN RR") << "0011 0001 0101 CC" << "Remainder:CC";
    }
    void trailingOctets()
    {
        QFETCH(QString, frame);
        QFETCH(QString, remainder);
        auto root = v5test::rootWith({"lapv5", "v5"});
        QVERIFY(root);
        auto d = decode(*root, frame.toLatin1().constData());
        QVERIFY(d->top.isMarked());
        QVERIFY(d->text().contains("Error: Message too long"));
        QVERIFY2(d->text().contains(remainder), qPrintable(d->text()));
        // Without the extra octets the frame is clean.
        const QString clean = frame.left(frame.lastIndexOf(' '));
        QVERIFY(!decode(*root, clean.toLatin1().constData())->top.isMarked());
    }

    void missingComponents_data()
    {
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QString>("where");
        QTest::newRow("no HEADER") << QStringList{"lap_items", "l3_noheader"} << "V5 Message decoding";
        QTest::newRow("no DL_Layer (mend)") << QStringList{"lap_nodl", "l3_probe"}
                                            << "LAPV5 Message decoding";
    }
    void missingComponents()
    {
        QFETCH(QStringList, descriptions);
        QFETCH(QString, where);
        auto root = v5test::rootWith(descriptions);
        QVERIFY(root);
        const auto bytes = v5test::octets("0100 48 01");
        CTree* tree = reinterpret_cast<CTree*>(1);
        TLayerNode* layers = reinterpret_cast<TLayerNode*>(1);
        engine::TSummaryRow row;
        LevelMessage level(&row);
        try {
            root->Decode(bytes.data(), int32_t(bytes.size()), &level, &tree, nullptr, &layers);
            QFAIL("no TError");
        } catch (const TError& e) {
            QCOMPARE(QString::fromUtf8(e.where()), where);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Required component not present"));
        }
        QVERIFY(!tree);
        QVERIFY(!layers);
    }

    void noLapv5Protocol()
    {
        auto root = v5test::rootWith({"l3_probe"});
        QVERIFY(root);
        auto d = decode(*root, "0100 48 01");
        QCOMPARE(d->result, 0);
        QVERIFY(d->top.isMarked());
        QVERIFY(d->text().contains("LAPV5 Not Supported"));
        QVERIFY(d->layers);
        QVERIFY(!d->layers->getTree());
        QVERIFY(!d->tree);
    }

    void groupWithoutLayer3()
    {
        auto root = v5test::rootWith({"lap_items"});
        QVERIFY(root);
        auto d = decode(*root, "0100 48 01");
        QVERIFY(d->top.isMarked());
        QVERIFY(d->text().contains("V5 Not Supported"));
        QCOMPARE(d->levels(), 1);
        QVERIFY(!d->layers->find(1));
        QVERIFY(!d->text().contains("Message too long"));
    }

    // Mend: protection 24-31 writes 8179, BCC 32-47 8178.
    void encodeGroupCode_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::newRow("PSTN 0") << 0 << 8176;
        QTest::newRow("control 16") << 16 << 8177;
        QTest::newRow("protection 24") << 24 << 8179;
        QTest::newRow("BCC 32") << 32 << 8178;
        QTest::newRow("link control 48") << 48 << 8180;
    }
    void encodeGroupCode()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        auto root = v5test::rootWith({"l3_encode"});
        QVERIFY(root);
        engine::TProtocol* p = root->protocol(v5::V5::L3);
        CTree tree(p);
        tree.AddComponent(p->findIdByName("MType"), uint32_t(type));
        std::array<uint8_t, 16> buffer{};
        const int32_t n = p->encodeMessage(buffer.data(), int32_t(buffer.size()), 0, &tree, 0);
        QCOMPARE(int(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | buffer[3] << 24), code);
        QCOMPARE(n, 6);
        QCOMPARE(int(buffer[5]), type);
    }

    void encodeRawOctets()
    {
        auto root = v5test::rootWith({"l3_encode"});
        QVERIFY(root);
        engine::TProtocol* p = root->protocol(v5::V5::L3);
        CTree tree(p);
        const std::array<uint8_t, 3> raw{0x48, 0x01, 0x02};
        tree.setRawOctets(raw);
        std::array<uint8_t, 8> buffer{};
        QCOMPARE(p->encodeMessage(buffer.data(), int32_t(buffer.size()), 0, &tree, 0), 7);
        QCOMPARE(int(buffer[4]), 0x48);
        QCOMPARE(int(buffer[6]), 0x02);
    }

    // Mend: range entries name no type; a later "=" entry replaces an earlier one.
    void messageNames()
    {
        auto root = v5test::rootWith({"l3_probe"});
        QVERIFY(root);
        const v5::V5L3Protocol* l3 = root->layer3();
        QCOMPARE(QString::fromStdString(*l3->messageName(49)), QStringLiteral("LC49"));
        QCOMPARE(QString::fromStdString(*l3->messageName(2)), QStringLiteral("Second two"));
        QVERIFY(!l3->messageName(3));
        QVERIFY(!l3->messageName(61));
        QVERIFY(!l3->messageName(255));
    }

    void itemName_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("item");
        QTest::newRow("first line") << "\n\nLAPV5:v5_CC:8177:\"\"\nLAPV5:v5_LC:1:\"\"" << "v5_CC";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no colon") << "\n\nLAPV5" << "";
        QTest::newRow("one colon") << "\n\nLAPV5:v5_PSTN" << "v5_PSTN";
    }
    void itemName()
    {
        QFETCH(QString, remark);
        QFETCH(QString, item);
        const QByteArray r = remark.toUtf8();
        const std::string_view name = v5::V5::itemName(std::string_view(r.constData(), std::size_t(r.size())));
        QCOMPARE(QString::fromUtf8(name.data(), qsizetype(name.size())), item);
    }
};

QTEST_APPLESS_MAIN(TestV5Root)
#include "tst_v5_root.moc"
