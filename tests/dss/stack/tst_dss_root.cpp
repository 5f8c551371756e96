// The DSS root and its protocol classes: layer choice, missing protocols and components,
// unknown protocols and types, the name tables and CTree::GetCharsByPath.

#include "dss.h"
#include "dssframes.h"
#include "dssprotocols.h"

#include "error.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include "dssfixture.h"
#include "StackRoot.h"

#include <QtTest>

#include <array>
#include <memory>
#include <optional>

using dss::DSS;
using dsstest::listing;
using dsstest::rootWith;
using engine::CTree;
using engine::LevelMessage;
using engine::TLayerNode;
namespace f = dssframes;
using dssframes::operator+;

namespace {

// One decode with its listing, output tree and layer tree.
struct Decoded : zrtest::StackDecode {
    using StackDecode::StackDecode;

    // top itself counts, so the result is at least 1.
    int levels() const
    {
        int n = 0;
        for (const LevelMessage* l = &top; l; l = l->next())
            ++n;
        return n;
    }
    // Goes down by first children only, so the keys come from the outermost layer inwards; no
    // layer tree gives an empty list.
    QStringList keys() const
    {
        QStringList out;
        for (TLayerNode* n = layers.get(); n; n = n->firstChild())
            out << QString::number(n->key());
        return out;
    }
    QString text() const { return listing(&top).join('\n'); }
};

const f::Address kUser{0, 0, 0};

f::Bytes setup(uint32_t ref, const char* called)
{
    return f::iFrame(kUser, 0, 0, 0,
                     f::q931({1, 0, ref}, f::mt::SETUP,
                             f::bearerSpeech() + f::channelId(5) +
                                 f::callingNumber("5551234", true) + f::calledNumber(called)));
}

} // namespace

class TstDssRoot : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void ownership();
    void missingComponents_data();
    void missingComponents();
    void omlTitle();
    void protocols();
    void names();
    void charsByPath();
};

// The set of descriptions decides how SAPI 0 is read: as DSS1 with dss1 loaded, as A-bis RSL with
// abis. lines holds texts that must occur somewhere in the listing, not the whole of it; a leading
// "!" asks for a marked line.
void TstDssRoot::decode_data()
{
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("lines");

    auto bytes = [](const f::Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); };
    const QStringList dss1{"lapd", "dss1"};
    QTest::newRow("RR: one level, the root only")
        << dss1 << bytes(f::sFrame(kUser, f::SType::RR, 3, 1)) << 1 << QStringList{"64"} << false
        << QStringList{};
    QTest::newRow("I + SETUP: LAPD, DSS1, node 65")
        << dss1 << bytes(setup(3, "123")) << 2 << QStringList{"64", "65"} << false
        << QStringList{"SETUP"};
    const QStringList abis{"lapd", "abis"};
    QTest::newRow("kind 66, SAPI 0: RSL, node 66")
        << abis
        << bytes(f::iFrame(kUser, 0, 0, 0,
                           f::rsl(4, 0, 33, f::rslChannelNumber(1, 2) + f::rslTv(3, {0}) +
                                                f::rslTlv(6, {0, 1, 8, 1}))))
        << 2 << QStringList{"64", "66"} << false << QStringList{"CHANNEL ACTIVATION"};
    QTest::newRow("kind 66, SAPI 62: OML, node 67")
        << abis
        << bytes(f::iFrame({62, 0, 0}, 0, 0, 0,
                           f::oml(0x80, 0x80, 0, f::omlFormatted(0x41, 1, 0, 0xFF, 0xFF, {0x04, 0x02}))))
        << 2 << QStringList{"64", "67"} << false << QStringList{"Set BTS Attributes", "Administrative State"};
    // Without a layer-3 description the LAPD level is listed and marked, but no layer tree is
    // handed out, so keys is empty and not just 64.
    QTest::newRow("only LAPD: DSS1 Not Supported, no layer tree")
        << QStringList{"lapd"} << bytes(setup(3, "123")) << 1 << QStringList{} << true
        << QStringList{"!DSS1 Not Supported"};
    // The OML description alone makes the root an A-bis one; SAPI 0 then asks for the RSL
    // protocol, which is not there.
    QTest::newRow("OML only: SAPI 0 has no A-bis layer 3")
        << QStringList{"lapd", "oml_only"} << bytes(f::iFrame(kUser, 0, 0, 0, {0x01}))
        << 1 << QStringList{} << true << QStringList{"!A_BIS Not Supported"};
    // The last argument replaces the protocol discriminator. Nothing after it is decoded as a
    // message, which leaves octets over and brings the second error; the DSS1 level and node 65
    // exist all the same.
    QTest::newRow("PD 9: Unknown protocol")
        << dss1 << bytes(f::iFrame(kUser, 0, 0, 0, f::q931({1, 0, 3}, f::mt::SETUP, {}, 9)))
        << 2 << QStringList{"64", "65"} << true
        << QStringList{"!Unknown protocol", "!Error: Message too long"};
    // INFORMATION is type 0x7B in Q.931. The octets behind the unknown type are listed as a
    // remainder and also count as a message that is too long.
    QTest::newRow("type 0x7B without a description")
        << QStringList{"lapd", "names"}
        << bytes(f::iFrame(kUser, 0, 0, 0, f::q931({1, 0, 3}, f::mt::INFORMATION, {0xA1})))
        << 2 << QStringList{"64", "65"} << true
        << QStringList{"DSS1 : Unknown message type (7B Hex)", "Remainder:",
                       "!Error: Message too long"};
    // SAPI 63 carries TEI management: the reference 0x1234 is listed as 4660, and as no layer 3
    // follows, the root node stays alone.
    QTest::newRow("TEI management UI")
        << dss1 << bytes(f::uFrame({63, 0, 127}, f::UType::UI, 0, f::teiManagement(0x1234, 2, 64)))
        << 1 << QStringList{"64"} << false << QStringList{"Identity assigned", "4660 Dec"};
    QTest::newRow("XID with its information field")
        << dss1 << bytes(f::uFrame({0, 1, 5}, f::UType::XID, 1, {0x82, 0x80, 0x00}))
        << 1 << QStringList{"64"} << false << QStringList{"XID", "82 80 00"};
    QTest::newRow("FRMR with its information field")
        << dss1 << bytes(f::uFrame({0, 1, 5}, f::UType::FRMR, 1, f::frmrInfo(0x0102, 3, 4, 1, 0x1)))
        << 1 << QStringList{"64"} << false << QStringList{"FRMR", "W (undefined control field)"};
    // For SAPI 16 no layer-3 level is made: the contents stay in the LAPD level as hex octets and
    // nothing is marked.
    QTest::newRow("SAPI 16 I frame in hex")
        << dss1 << bytes(f::iFrame({16, 0, 5}, 1, 2, 0, {0x10, 0x20, 0x30}))
        << 1 << QStringList{"64"} << false << QStringList{"10 20 30"};
}

void TstDssRoot::decode()
{
    QFETCH(QStringList, descriptions);
    QFETCH(QByteArray, frame);
    QFETCH(int, levels);
    QFETCH(QStringList, keys);
    QFETCH(bool, marked);
    QFETCH(QStringList, lines);
    auto root = rootWith(descriptions);
    QVERIFY(root);
    Decoded d(*root, f::Bytes(frame.begin(), frame.end()));
    QCOMPARE(d.levels(), levels);
    QCOMPARE(d.keys(), keys);
    QCOMPARE(d.top.isMarked(), marked);
    for (const QString& l : lines)
        QVERIFY2(d.text().contains(l), qPrintable(l));
}

// Layer tree and output tree are handed out together or not at all.
void TstDssRoot::ownership()
{
    auto root = rootWith({"lapd", "dss1"});
    QVERIFY(root);
    // Two octets are fewer than a LAPD frame needs, so Decode throws.
    const f::Bytes cut{0x00, 0x01};
    engine::TSummaryRow row;
    LevelMessage top(&row);
    // Both pointers start as a value that is neither null nor valid, so the checks below prove
    // that Decode clears them even when it throws.
    CTree* tree = reinterpret_cast<CTree*>(1);
    TLayerNode* layers = reinterpret_cast<TLayerNode*>(1);
    QVERIFY_THROWS_EXCEPTION(engine::TError,
                             root->Decode(cut.data(), int32_t(cut.size()), &top, &tree, nullptr, &layers));
    QCOMPARE(tree, nullptr);
    QCOMPARE(layers, nullptr);

    // Without a layer tree asked for, nothing is handed out.
    const f::Bytes frame = setup(3, "123");
    tree = nullptr;
    root->Decode(frame.data(), int32_t(frame.size()), nullptr, &tree, nullptr, nullptr);
    QCOMPARE(tree, nullptr);

    // A layer-3 protocol with nothing left after LAPD: no layer-3 node and no tree.
    auto abis = rootWith({"lapd", "abis"});
    QVERIFY(abis);
    Decoded rr(*abis, f::sFrame(kUser, f::SType::RR, 0, 0));
    QCOMPARE(rr.keys(), QStringList{"64"});
    QCOMPARE(rr.tree, nullptr);
}

// where tells which stage threw. Texts are compared in full, so the final period that the text of
// the OML row has and the other component texts lack matters.
void TstDssRoot::missingComponents_data()
{
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("what");
    const auto bytes = [](const f::Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); };
    QTest::newRow("LAPD") << QStringList{"lapd_bare"} << bytes(setup(3, "1"))
                          << "LAPD Message decoding" << "Required component not present";
    QTest::newRow("DSS1") << QStringList{"lapd", "dss1_bare"} << bytes(setup(3, "1"))
                          << "DSS Message decoding" << "Required component not present";
    QTest::newRow("A-bis RSL") << QStringList{"lapd", "abis_bare"} << bytes(setup(3, "1"))
                               << "A-bis Message decoding" << "Required component not present";
    QTest::newRow("A-bis OML") << QStringList{"lapd", "abis_bare"}
                               << bytes(f::iFrame({62, 0, 0}, 0, 0, 0, {0x80}))
                               << "Decoder internal error" << "Required component not present.";
    // The size is given because the first octet is 0, at which a plain C string would end.
    QTest::newRow("frame under 3 octets") << QStringList{"lapd", "dss1"} << QByteArray("\x00\x01", 2)
                                          << "Decoder internal error" << "Read:Stream limits exceeded!";
}

void TstDssRoot::missingComponents()
{
    QFETCH(QStringList, descriptions);
    QFETCH(QByteArray, frame);
    QFETCH(QString, where);
    QFETCH(QString, what);
    auto root = rootWith(descriptions);
    QVERIFY(root);
    try {
        // Decoding runs in the constructor of Decoded, so the error comes from this line, before d
        // exists.
        Decoded d(*root, f::Bytes(frame.begin(), frame.end()));
        QFAIL("no TError");
    } catch (const engine::TError& e) {
        QCOMPARE(QString::fromUtf8(e.where()), where);
        QCOMPARE(QString::fromUtf8(e.what()), what);
    }
}

// The OML level carries the protocol's name as its title.
void TstDssRoot::omlTitle()
{
    auto root = rootWith({"lapd", "abis"});
    QVERIFY(root);
    Decoded d(*root, f::iFrame({62, 0, 0}, 0, 0, 0, f::oml(0x80, 0x80, 1, f::omlFormatted(0x61, 2, 0, 1, 0xFF, {}))));
    QVERIFY(d.top.next());
    QCOMPARE(QString::fromUtf8(d.top.next()->title()), QStringLiteral("GSM A-bis"));
    // Column 6 of the summary row takes the name of the message type.
    QCOMPARE(QString::fromUtf8(d.row.getColumn(6)), QStringLiteral("State Changed Event Report"));
}

void TstDssRoot::protocols()
{
    DSS root;
    try {
        // 68 is no protocol id here: LAPD, DSS1, RSL and OML take 64 to 67. The refused call
        // leaves the kind at its start value, KindDss1.
        root.CreateProtocol(68, "X", 68, "x.db");
        QFAIL("no TError");
    } catch (const engine::TError& e) {
        QCOMPARE(QString::fromUtf8(e.where()), QStringLiteral("DSS :: Kill Protocol"));
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid protocol Id"));
    }
    QCOMPARE(root.kind(), int(DSS::KindDss1));
    root.CreateProtocol(DSS::DSS1, "DSS1", 65, "dss1.db");
    QCOMPARE(root.kind(), int(DSS::KindDss1));
    // Creating the OML protocol turns the kind to A-bis even though DSS1 was created before it.
    root.CreateProtocol(DSS::ABIS_OM, "OML", 67, "abis.db");
    QCOMPARE(root.kind(), int(DSS::KindAbis));
    QVERIFY(root.IsProtocolLoaded("dss1.db"));
    QVERIFY(root.IsProtocolLoaded("abis.db"));
    // File names are compared with case, and null is answered with false.
    QVERIFY(!root.IsProtocolLoaded("Abis.db"));
    QVERIFY(!root.IsProtocolLoaded(nullptr));
    QVERIFY(root.protocolForKind(DSS::DSS1));
    // Protocol 67 exists by now, yet the lookup by kind has no answer for it; in a decode OML is
    // reached through SAPI 62 instead.
    QVERIFY(!root.protocolForKind(DSS::ABIS_OM));
    const std::string longName(60, 'n');
    root.CreateProtocol(DSS::LAPD, longName.c_str(), 64, "lapd.db");
    // Names are cut to 49 characters; the 60 given lose 11.
    QCOMPARE(root.protocol(DSS::LAPD)->name().size(), std::size_t(49));
    try {
        root.AddComponent(DSS::ABIS, nullptr);
        QFAIL("no TError");
    } catch (const engine::TError& e) {
        QCOMPARE(QString::fromUtf8(e.where()), QStringLiteral("DSS add component"));
    }
}

void TstDssRoot::names()
{
    auto root = rootWith({"lapd", "names"});
    QVERIFY(root);
    // messageName and causeName belong to DSS1Protocol, so the cast has to succeed; both return
    // null for a value without a name. 0 is an ordinary message type here and has one, while cause
    // 0 has none.
    const auto* l3 = dynamic_cast<const dss::DSS1Protocol*>(root->protocol(DSS::DSS1));
    QVERIFY(l3);
    QCOMPARE(QString::fromStdString(*l3->messageName(0)), QStringLiteral("ZERO"));
    QCOMPARE(QString::fromStdString(*l3->messageName(5)), QStringLiteral("LATER"));
    QCOMPARE(l3->messageName(7), nullptr);
    QCOMPARE(l3->messageName(11), nullptr);
    QCOMPARE(l3->messageName(256), nullptr);
    QCOMPARE(l3->causeName(0), nullptr);
    QCOMPARE(QString::fromStdString(*l3->causeName(16)), QStringLiteral("Normal, later"));
}

// Three outcomes are kept apart: no value when the path has no branch in the tree, an empty text
// when the branch is there without that field, and an error when the description does not know the
// name.
void TstDssRoot::charsByPath()
{
    auto root = rootWith({"lapd", "dss1"});
    QVERIFY(root);
    engine::TProtocol* l3 = root->protocol(DSS::DSS1);
    CTree tree(l3);
    const int number = l3->getIdByName("pCalledPartyNumber");
    const int digits = l3->getIdByName("fNumberDigits_CdPN");
    QCOMPARE(tree.GetCharsByPath("pCalledPartyNumber.fNumberDigits_CdPN"), std::nullopt);
    tree.AddComponent(number, 0);
    CTree* branch = tree.CreateBranchById(number);
    QVERIFY(branch);
    // 49, 50 and 51 are the characters 1, 2 and 3; 0 and 0x100 add nothing to the text and do not
    // end it either.
    for (const uint32_t v : {49u, 50u, 0u, 0x100u, 51u})
        branch->AddComponent(digits, v);
    QCOMPARE(tree.GetCharsByPath("pCalledPartyNumber.fNumberDigits_CdPN"), std::optional<std::string>("123"));
    // Ids in place of names give the same path.
    QCOMPARE(tree.GetCharsByPath(std::array<int, 2>{number, digits}), std::optional<std::string>("123"));
    QCOMPARE(tree.GetCharsByPath("pCalledPartyNumber.fChannelNumber"), std::optional<std::string>(""));
    QVERIFY_THROWS_EXCEPTION(engine::TError, tree.GetCharsByPath("pCalledPartyNumber.noSuchName"));
}

QTEST_APPLESS_MAIN(TstDssRoot)
#include "tst_dss_root.moc"
