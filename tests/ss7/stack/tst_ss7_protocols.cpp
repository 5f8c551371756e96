// The SS7 protocol classes: MTP2 results, the message-type offsets, ISUP names and
// encoding, SCCP user data, MAP/TCAP framing, required components and layer names.

#include "ccs7.h"
#include "ss7protocols.h"
#include "stackfixture.h"

#include "db/loaddb.h"
#include "field.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "support/leveldump.h"
#include "support/qtcheck.h"
#include "tree.h"

#include <QtTest>

#include <memory>
#include <vector>

using engine::CTree;
using engine::LevelMessage;
using ss7::CCS7;
using ss7test::octets;
using ss7test::rootWith;

namespace {

// A listing level over its own summary row.
struct Listing {
    // row must stay declared before level: members are built in that order and level takes the
    // row's address. A copied Listing would still point at the row of the original.
    engine::TSummaryRow row;
    LevelMessage level{&row};
    QStringList full() const { return toList(enginetest::levelLines(&level, LevelMessage::Full)); }
    QStringList hex() const { return toList(enginetest::levelLines(&level, LevelMessage::Hex)); }
    // Lines that report an error or an unknown value begin with "!", so an empty result means that
    // the decode was unmarked.
    QStringList marked() const { return full().filter(QRegularExpression("^!")); }
    QString column(int n) const { return QString(row.getColumn(n)); }
};

// Gives a protocol built in code a plain field without loading a description. The name is declared
// first, because its id goes into the spec, and the protocol takes over the new field.
void addField(engine::TProtocol* p, const char* name, int width)
{
    engine::FieldSpec spec;
    spec.name = name;
    spec.text = name;
    spec.width = width;
    spec.id = p->addDeclaredName(name);
    p->AddComponent(std::make_unique<engine::Field>(p, spec));
}

// Eight octets of MTP2 and MTP3 header in front of a user part.
std::vector<uint8_t> userPart(const char* hex)
{
    // These eight octets make the user part start at octet 8, which is bit 64. The positions and
    // buffer offsets in the tests below rest on that.
    return octets((QByteArray("85 86 3f 83 c8 00 19 50 ") + hex).constData());
}

} // namespace

// Most tests build a root of their own, decode short hand-made frames and compare the listing, the
// summary columns, the tree and the returned type. A result of -1 stands for a frame without a
// usable type.
class TestSs7Protocols : public QObject {
    Q_OBJECT
private slots:
    void mtp2Results_data();
    void mtp2Results();
    void requiredComponents_data();
    void requiredComponents();
    void msgTypeOffsets_data();
    void msgTypeOffsets();
    void isupNames();
    void isupUnknownType();
    void isupEncode();
    void sccpUserData_data();
    void sccpUserData();
    void sccpUnknownTypeAndEncode();
    void mapTcap_data();
    void mapTcap();
    void layerNamesFromParser();
};

void TestSs7Protocols::mtp2Results_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("marked");
    // The third octet is the length indicator. It selects the kind of unit: 0 is a FISU with
    // result 0, 1 and 2 are status units, and 3 or more give result 7.
    QTest::newRow("FISU") << QByteArray("85 86 00") << 0 << "FISU" << " 85 86 00 " << false;
    const char* kinds[] = {"SIO", "SIN", "SIE", "SIOS", "SIPO", "SIB"};
    // The result is the status value plus one, which keeps it apart from the FISU's 0: status 0
    // gives 1 and "SIO", status 5 gives 6 and "SIB".
    for (int k = 0; k < 6; ++k)
        QTest::addRow("LSSU SF %d", k)
            << QByteArray("85 86 01 0") + QByteArray::number(k) << k + 1 << kinds[k]
            << QString(" 85 86 01 %1 ").arg(k, 2, 10, QChar('0')) << false;
    // The length promises a status octet that the frame does not hold, so the line is marked and
    // the result falls back to 0.
    QTest::newRow("LI 1 without status") << QByteArray("85 86 01") << 0 << "-" << " 85 86 01 "
                                         << true;
    // With a length of 2 the name still comes from the first status octet, 05 for "SIB", but the
    // result is -1 and nothing is marked.
    QTest::newRow("LI 2") << QByteArray("85 86 02 05 00") << -1 << "SIB" << " 85 86 02 05 00 "
                          << false;
    QTest::newRow("LI 3") << QByteArray("85 86 03 80 01") << 7 << "-" << " 85 86 03 80 01 "
                          << false;
    // The hex dump depends on the frame's size: the five-octet frames above are shown whole, while
    // this nine-octet frame and the six-octet one below show just the three MTP2 octets.
    QTest::newRow("LI 63, long frame")
        << QByteArray("85 86 3f 85 c8 00 19 50 01") << 7 << "-" << " 85 86 3F " << false;
    QTest::newRow("6 octets dump 3") << QByteArray("85 86 07 80 c8 00") << 7 << "-"
                                     << " 85 86 07 " << false;
    QTest::newRow("LI absent") << QByteArray("85") << 7 << "-" << " 85 " << true;
    // Without any octet there is no dump line at all, which the empty hex text stands for.
    QTest::newRow("empty") << QByteArray("") << 7 << "-" << "" << true;
}

void TestSs7Protocols::mtp2Results()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, result);
    QFETCH(QString, type);
    QFETCH(QString, hex);
    QFETCH(bool, marked);
    auto root = rootWith({"mtp2"});
    QVERIFY(root);
    engine::TProtocol* mtp2 = root->protocol(CCS7::MTP2);
    auto* typed = dynamic_cast<ss7::MTP2Protocol*>(mtp2);
    // Both the class and its MSG container are needed; without the container decodeMessage()
    // throws, as requiredComponents() checks.
    QVERIFY(typed && typed->msg());
    const auto data = octets(frame.constData());
    Listing l;
    CTree tree(mtp2);
    int32_t position = 0;
    QCOMPARE(mtp2->decodeMessage(data.data(), int32_t(data.size()), &l.level, &tree, &position,
                                 nullptr),
             result);
    QCOMPARE(l.column(2), QString("MTP2"));
    QCOMPARE(l.column(6), type);
    // The dump begins with the layer's name, and the octets follow if there are any.
    QStringList hexLines{"MTP2"};
    if (!hex.isEmpty())
        hexLines << hex;
    QCOMPARE(l.hex(), hexLines);
    QCOMPARE(!l.marked().isEmpty(), marked);
    // Without a tree or a level the result is the same.
    QCOMPARE(mtp2->decodeMessage(data.data(), int32_t(data.size()), nullptr, nullptr, nullptr,
                                 nullptr),
             result);
}

void TestSs7Protocols::requiredComponents_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("error");
    const QString isup = "ISUPProtocol :: decodeMessage / Required component not present";
    QTest::newRow("MTP2 without MSG")
        << 0 << QStringList{"LI"} << "MTP2Protocol :: decodeMessage / Required component not present";
    // Here MSG exists but is a plain field. That counts the same as a missing one.
    QTest::newRow("MTP2 MSG not a container")
        << 0 << QStringList{"MSG"} << "MTP2Protocol :: decodeMessage / Required component not present";
    // Each of the three rows leaves out one of the needed fields, so every one of them is shown to
    // be required by itself.
    QTest::newRow("ISUP without CIC") << 2 << QStringList{"SP4", "MType"} << isup;
    QTest::newRow("ISUP without SP4") << 2 << QStringList{"CIC", "MType"} << isup;
    QTest::newRow("ISUP without MType") << 2 << QStringList{"CIC", "SP4"} << isup;
    QTest::newRow("ISUP complete") << 2 << QStringList{"CIC", "SP4", "MType"} << QString();
    // The other fields do not make up for the missing message type, and the next row shows that it
    // suffices alone.
    QTest::newRow("SCCP without Mtype_SCCP")
        << 3 << QStringList{"SCCP_param", "Point", "Length", "CIC", "SP4"}
        << "SCCPProtocol :: decodeMessage / Required component not present";
    QTest::newRow("SCCP with Mtype_SCCP") << 3 << QStringList{"Mtype_SCCP"} << QString();
}

void TestSs7Protocols::requiredComponents()
{
    QFETCH(int, id);
    QFETCH(QStringList, fields);
    QFETCH(QString, error);
    CCS7 root;
    // The id selects the protocol class, so the class can be tested without a description: 0 is
    // MTP2, 2 is ISUP and 3 is SCCP.
    engine::TProtocol* p = root.CreateProtocol(id, "P", id, nullptr);
    // CIC with 12 bits and SP4 with 4 fill two octets together, which puts the 8-bit message type
    // on the third octet of the user part.
    for (const QString& f : fields)
        addField(p, f.toUtf8().constData(), f == "CIC" ? 12 : f == "SP4" ? 4 : 8);
    const auto data = userPart("01 00 10");
    Listing l;
    CTree tree(p);
    int32_t position = 0;
    // An empty text means that nothing was thrown, which is what the complete rows expect.
    QCOMPARE(thrown([&] {
                 p->decodeMessage(data.data(), int32_t(data.size()), &l.level, &tree, &position,
                                  nullptr);
             }),
             error);
}

void TestSs7Protocols::msgTypeOffsets_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("remainder");
    const QString from8 = "Remainder:18 19 1A 1B 1C 1D 1E 1F ";
    // Octet i of the frame holds 0x10 + i, so a type tells where it was read: bit 64 is octet 8
    // and gives 18. The remainder starts at the octet that holds the start position, not behind
    // the type.
    QTest::newRow("SNT offset 0") << 7 << 64 << "!Unknown message type (18 Hex)" << from8;
    // A start of -1 makes the test pass no position at all, and decoding then begins at bit 64.
    QTest::newRow("SNM offset 0, no position") << 8 << -1 << "!Unknown message type (18 Hex)"
                                               << from8;
    // 64 + 32 is bit 96, the start of octet 12, which holds 1C.
    QTest::newRow("MUP offset 32") << 10 << 64 << "!Unknown message type (1C Hex)" << from8;
    // 60 + 12 is bit 72, the start of octet 9, which holds 19. Bit 60 lies inside octet 7, so the
    // remainder begins with 17.
    QTest::newRow("HUP offset 12 from bit 60")
        << 6 << 60 << "!Unknown message type (19 Hex)" << "Remainder:17 18 19 1A 1B 1C 1D 1E 1F ";
    // 64 + 12 is bit 76, in the middle of octet 9. The low half of the type is the upper half of
    // 19, which is 1, and its high half is the lower half of 1A, which is A: together A1.
    QTest::newRow("HUP offset 12 from bit 64")
        << 6 << 64 << "!Unknown message type (A1 Hex)" << from8;
    // 96 + 32 is bit 128, just past the 16 octets, so there is no type to read, no remainder is
    // listed and the result is -1.
    QTest::newRow("type past the frame") << 10 << 96 << "!Error: Message too short" << "";
}

void TestSs7Protocols::msgTypeOffsets()
{
    QFETCH(int, id);
    QFETCH(int, start);
    QFETCH(QString, line);
    QFETCH(QString, remainder);
    CCS7 root;
    engine::TProtocol* p = root.CreateProtocol(id, "Name", id, nullptr);
    std::vector<uint8_t> data;
    for (int i = 0; i < 16; ++i)
        data.push_back(uint8_t(0x10 + i));
    Listing l;
    CTree tree(p);
    int32_t position = start;
    const int32_t type = p->decodeMessage(data.data(), int32_t(data.size()), &l.level, &tree,
                                          start < 0 ? nullptr : &position, nullptr);
    const QStringList full = l.full();
    QCOMPARE(full.value(0), QString("Name"));
    QCOMPARE(full.value(1), line);
    QCOMPARE(full.value(2), remainder);
    if (remainder.isEmpty()) {
        QCOMPARE(type, -1);
        QCOMPARE(full.size(), 2);
    } else {
        // Cuts the hex number out of the expected line: "!Unknown message type (A1 Hex)" leaves
        // "A1", which must equal the returned 161 in hex.
        QCOMPARE(QString::number(type, 16).toUpper(), line.section('(', 1).section(' ', 0, 0));
    }
}

void TestSs7Protocols::isupNames()
{
    auto root = rootWith({"isup"});
    QVERIFY(root);
    auto* isup = dynamic_cast<ss7::ISUPProtocol*>(root->protocol(CCS7::ISUP));
    QVERIFY(isup);
    QVERIFY(isup->cv());
    // A type without a name comes back as a null pointer, which becomes a null string so that
    // QCOMPARE can take it.
    auto name = [&](int t) {
        const std::string* n = isup->messageName(t);
        return n ? QString::fromStdString(*n) : QString();
    };
    auto cause = [&](int v) {
        const std::string* n = isup->causeName(v);
        return n ? QString::fromStdString(*n) : QString();
    };
    QCOMPARE(name(0), QString());                   // value 0 is ignored
    QCOMPARE(name(1), QString("IAM"));
    QCOMPARE(name(6), QString("Address complete")); // the later entry wins
    QCOMPARE(name(7), QString());                   // error entry
    QCOMPARE(name(16), QString("RLC"));
    QCOMPARE(name(255), QString("Last"));
    QCOMPARE(name(17), QString());                  // a range entry names no type
    // 256 and -1 lie just outside the one-octet range and must give no name rather than read
    // beyond the table.
    QCOMPARE(name(256), QString());
    QCOMPARE(name(-1), QString());
    QCOMPARE(cause(0), QString());
    QCOMPARE(cause(16), QString("Normal call clearing"));
    QCOMPARE(cause(127), QString("Interworking"));
    QCOMPARE(cause(31), QString());
    QCOMPARE(cause(128), QString());
}

void TestSs7Protocols::isupUnknownType()
{
    auto root = rootWith({"isup"});
    QVERIFY(root);
    engine::TProtocol* isup = root->protocol(CCS7::ISUP);
    // The CIC octets 01 00 read low octet first as 1, the type 2a is 42, and 01 02 is the rest
    // that gets listed.
    const auto data = userPart("01 00 2a 01 02");
    Listing l;
    CTree tree(isup);
    int32_t position = 64;
    QCOMPARE(isup->decodeMessage(data.data(), int32_t(data.size()), &l.level, &tree, &position,
                                 nullptr),
             42);
    QCOMPARE(l.column(2), QString("ISUP"));
    QCOMPARE(l.marked(), QStringList{"!ISUP : Unknown message type (2A Hex)"});
    // "Contens" is how the listing spells it, and the text is compared literally.
    QCOMPARE(l.full().last(), QString("Contens:01 02 "));
    QCOMPARE(l.hex(), (QStringList{"ISUP", " 01 00 2A 01 02 "}));
    QCOMPARE(tree.GetValueByPath("CIC"), 1);

    // A known type decodes its message; a frame cut inside the header is marked.
    Listing known;
    CTree t2(isup);
    // CIC 5, type 6 and one parameter octet 12. No position is passed, so decoding starts at bit
    // 64 by itself.
    const auto acm = userPart("05 00 06 12");
    QCOMPARE(isup->decodeMessage(acm.data(), int32_t(acm.size()), &known.level, &t2, nullptr,
                                 nullptr),
             6);
    QVERIFY(known.marked().isEmpty());
    QCOMPARE(known.column(5), QString("5"));
    QCOMPARE(t2.GetValueByPath("Ind"), 0x12);
    Listing cut;
    // The frame ends after the first CIC octet, before any message type.
    const auto shortFrame = userPart("05");
    isup->decodeMessage(shortFrame.data(), int32_t(shortFrame.size()), &cut.level, nullptr,
                        nullptr, nullptr);
    QVERIFY(cut.marked().contains("!Error: Message too short"));
}

void TestSs7Protocols::isupEncode()
{
    auto root = rootWith({"isup"});
    QVERIFY(root);
    engine::TProtocol* isup = root->protocol(CCS7::ISUP);
    const int cic = isup->findIdByName("CIC");
    const int mtype = isup->findIdByName("MType");

    // Raw octets go from bit 32 one octet at a time.
    std::vector<uint8_t> buffer(16, 0xEE);
    CTree raw(isup);
    // Octet 4 is bit 32, so three raw octets fill 4 to 6 and the returned length is 7. The 0xEE
    // fill shows that octets 3 and 7 stay untouched.
    const uint8_t rawOctets[] = {1, 2, 3};
    raw.setRawOctets(rawOctets);
    QCOMPARE(isup->encodeMessage(buffer.data(), 16, 0, &raw, 0), 7);
    QCOMPARE(std::vector<uint8_t>(buffer.begin() + 3, buffer.begin() + 8),
             (std::vector<uint8_t>{0xEE, 1, 2, 3, 0xEE}));
    // A buffer of six octets has no room for the third raw octet at index 6, so the encoder
    // throws.
    QVERIFY(!thrown([&] { isup->encodeMessage(buffer.data(), 6, 0, &raw, 0); }).isNull());

    // By MType: the header from bit 64, then the message.
    CTree rlc(isup);
    // 300 is 0x12C, so the CIC goes out low octet first as 2C 01, with the upper four bits left at
    // 0. The type 16 follows as 10, and eight header octets plus these three make 11.
    rlc.AddComponent(cic, 300);
    rlc.AddComponent(mtype, 16);
    // Clears the earlier octets, so that what is compared below comes from this encode.
    std::fill(buffer.begin(), buffer.end(), 0);
    QCOMPARE(isup->encodeMessage(buffer.data(), 16, 0, &rlc, 0), 11);
    QCOMPARE(std::vector<uint8_t>(buffer.begin() + 8, buffer.begin() + 11),
             (std::vector<uint8_t>{0x2C, 0x01, 0x10}));
    // What it wrote decodes back.
    CTree back(isup);
    QCOMPARE(isup->decodeMessage(buffer.data(), 11, nullptr, &back, nullptr, nullptr), 16);
    QCOMPARE(back.GetValueByPath("CIC"), 300);

    // A type without a message cannot be encoded; the text gives the 42 in hex as 2A.
    CTree unknown(isup);
    unknown.AddComponent(mtype, 42);
    QCOMPARE(thrown([&] { isup->encodeMessage(buffer.data(), 16, 0, &unknown, 0); }),
             QString("ISUP Encode / ISUP encode: Unknown message type (2A Hex)"));
    // With no MType in the tree the type reads as -1, which prints in hex as FFFFFFFF.
    CTree empty(isup);
    QCOMPARE(thrown([&] { isup->encodeMessage(buffer.data(), 16, 0, &empty, 0); }),
             QString("ISUP Encode / ISUP encode: Unknown message type (FFFFFFFF Hex)"));
}

void TestSs7Protocols::sccpUserData_data()
{
    QTest::addColumn<QByteArray>("sccp");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("userData");
    // A pointer counts from its own octet. The third one, at octet 12, holds 05 and leads to the
    // length at octet 17, so the user data starts at octet 18.
    QTest::newRow("variable part")
        << QByteArray("09 00 03 04 05 01 06 01 08 05 02 03 01 02 03") << 9 << 18 * 8;
    // The pointer 01 at octet 10 leads to the parameter name 0f at octet 11. Its length is at
    // octet 12, and the data starts at octet 13.
    QTest::newRow("optional part") << QByteArray("11 00 01 0f 05 01 02 03 04 05 00") << 17
                                   << 13 * 8;
    // A pointer of 0 means that there is no optional part, hence no user data and a position of
    // -1.
    QTest::newRow("no optional part") << QByteArray("11 00 00") << 17 << -1;
    QTest::newRow("unknown type") << QByteArray("2a 00") << 42 << -1;
}

void TestSs7Protocols::sccpUserData()
{
    QFETCH(QByteArray, sccp);
    QFETCH(int, type);
    QFETCH(int, userData);
    auto root = rootWith({"sccp"});
    QVERIFY(root);
    auto* p = dynamic_cast<ss7::SCCPProtocol*>(root->protocol(CCS7::SCCP));
    QVERIFY(p);
    const auto withData = userPart("09 00 03 04 05 01 06 01 08 05 02 03 01 02 03");
    const auto data = userPart(sccp.constData());
    // A position left from the frame before is not kept, and the bit order is set back.
    p->decodeMessage(withData.data(), int32_t(withData.size()), nullptr, nullptr, nullptr,
                     nullptr);
    // Makes sure that an old position is there: without it the rows expecting -1 would prove
    // nothing about the reset.
    QCOMPARE(p->userDataPosition(), 144);
    // Sets an order other than the 1 expected after the decode.
    p->setBitOrder(2);
    Listing l;
    CTree tree(p);
    QCOMPARE(p->decodeMessage(data.data(), int32_t(data.size()), &l.level, &tree, nullptr, nullptr),
             type);
    QCOMPARE(p->bitOrder(), 1);
    QCOMPARE(p->userDataPosition(), userData);
    QCOMPARE(l.column(2), QString("SCCP"));
    QCOMPARE(l.hex().value(1), " " + QString(sccp).toUpper() + " ");
    // The two rows with -1 differ: a message without user data is in order, while type 42 is
    // marked as unknown.
    if (userData < 0 && type != 42)
        QVERIFY(l.marked().isEmpty());
}

void TestSs7Protocols::sccpUnknownTypeAndEncode()
{
    auto root = rootWith({"sccp"});
    QVERIFY(root);
    engine::TProtocol* p = root->protocol(CCS7::SCCP);
    const auto data = userPart("2a 07 08");
    Listing l;
    CTree tree(p);
    QCOMPARE(p->decodeMessage(data.data(), int32_t(data.size()), &l.level, &tree, nullptr,
                              nullptr),
             42);
    QCOMPARE(l.marked(), QStringList{"!SCCP : Unknown message type (2A Hex)"});
    QCOMPARE(l.full().last(), QString("Contens:07 08 "));
    // Without a level nothing is listed and nothing fails.
    QCOMPARE(p->decodeMessage(data.data(), int32_t(data.size()), nullptr, nullptr, nullptr,
                              nullptr),
             42);

    std::vector<uint8_t> buffer(32, 0);
    // The tree still holds type 42 from the decode above, so encoding it must fail.
    QCOMPARE(thrown([&] { p->encodeMessage(buffer.data(), 32, 0, &tree, 0); }),
             QString("SCCP Encode / SCCP encode: Unknown message type (2A Hex)"));
    // A decoded UDT encodes to the same octets.
    const auto udt = userPart("09 00 03 04 05 01 06 01 08 05 02 03 01 02 03");
    CTree udtTree(p);
    p->decodeMessage(udt.data(), int32_t(udt.size()), nullptr, &udtTree, nullptr, nullptr);
    const int32_t n = p->encodeMessage(buffer.data(), 32, 0, &udtTree, 0);
    QCOMPARE(n, int32_t(udt.size()));
    // The returned length counts from the start of the buffer, but the octets are compared from
    // the SCCP part on, since the eight in front belong to the lower layers.
    QCOMPARE(std::vector<uint8_t>(buffer.begin() + 8, buffer.begin() + n),
             std::vector<uint8_t>(udt.begin() + 8, udt.end()));
}

void TestSs7Protocols::mapTcap_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("noMessages");
    QTest::addColumn<QString>("column");
    QTest::newRow("MAP") << 5 << "map" << "!No messages defined!" << "TCAP/MAP";
    // No file is named for INAP, so this row ends after the check without messages.
    QTest::newRow("INAP") << 9 << "" << "!No messages defined!" << "TCAP/MAP";
    QTest::newRow("TCAP") << 4 << "tcap" << "!TCAP: No messages defined!" << "TCAP";
}

void TestSs7Protocols::mapTcap()
{
    QFETCH(int, id);
    QFETCH(QString, file);
    QFETCH(QString, noMessages);
    QFETCH(QString, column);
    // The start position 16 set below skips the two zero octets, so the message is 02 01 05.
    const auto data = octets("00 00 02 01 05");

    // No message 0: the marked line only.
    CCS7 bare;
    engine::TProtocol* empty = bare.CreateProtocol(id, "Empty", id, nullptr);
    Listing none;
    // Without a message 0 the result is 0 and the protocol column keeps its "-".
    QCOMPARE(empty->decodeMessage(data.data(), 5, &none.level, nullptr, nullptr, nullptr), 0);
    QCOMPARE(none.full(), QStringList{noMessages});
    QCOMPARE(none.column(2), QString("-"));
    if (file.isEmpty())
        return;

    auto root = rootWith({file});
    QVERIFY(root);
    engine::TProtocol* p = root->protocol(id);
    // The two classes share no setter in what is used here, so the cast that succeeds decides
    // which one is called.
    if (auto* m = dynamic_cast<ss7::MAPProtocol*>(p))
        m->setStartPosition(16);
    else if (auto* t = dynamic_cast<ss7::TCAPProtocol*>(p))
        t->setStartPosition(16);
    // Without a level nothing decodes.
    CTree untouched(p);
    int32_t position = 0;
    QCOMPARE(p->decodeMessage(data.data(), 5, nullptr, &untouched, &position, nullptr), 0);
    QCOMPARE(untouched.count(), 0);
    QCOMPARE(position, 0);
    // With one, message 0 decodes from the start position, not from the position given.
    Listing l;
    CTree tree(p);
    p->decodeMessage(data.data(), 5, &l.level, &tree, &position, nullptr);
    QCOMPARE(l.full().value(0), file.toUpper());
    QCOMPARE(l.column(2), column);
    QVERIFY(l.marked().isEmpty());
    // MAP messages decode into a tree of their own; TCAP into the caller's.
    QCOMPARE(tree.count() > 0, id == CCS7::TCAP);
    QCOMPARE(l.full().filter("Value").size(), 1);
    // The position ends at bit 40, the end of the five octets, although it was passed in as 0.
    QCOMPARE(position, 40);
}

void TestSs7Protocols::layerNamesFromParser()
{
    auto root = rootWith({"snm", "mup", "hup", "isup", "sccp"});
    QVERIFY(root);
    QCOMPARE(root->protocol(CCS7::SNM)->layerName(), std::string("SNM"));
    QCOMPARE(root->protocol(CCS7::SNT)->layerName(), std::string("SNT"));
    QCOMPARE(root->protocol(CCS7::MUP)->layerName(), std::string("MUP"));
    QCOMPARE(root->protocol(CCS7::HUP)->layerName(), std::string("HUP"));
    QCOMPARE(root->protocol(CCS7::ISUP)->layerName(), std::string("ISUP"));
    QCOMPARE(root->protocol(CCS7::SCCP)->layerName(), std::string("SCCP"));
    // The offsets stay those of the class table.
    QCOMPARE(dynamic_cast<ss7::MsgTypeProtocol*>(root->protocol(CCS7::HUP))->typeOffset(), 12);
    QCOMPARE(dynamic_cast<ss7::MsgTypeProtocol*>(root->protocol(CCS7::MUP))->typeOffset(), 32);
    QCOMPARE(dynamic_cast<ss7::MsgTypeProtocol*>(root->protocol(CCS7::SNM))->typeOffset(), 0);
    // Output items carry the layer name.
    auto isup = rootWith({"mtp2", "isup"});
    QVERIFY(isup);
    // Renaming after the load shows that the output takes the current layer name and not the one
    // from the description.
    isup->protocol(CCS7::ISUP)->setLayerName("ISUPX");
    const auto frame = userPart("01 00 10");
    // The remark starts with text, to show that output is added behind it after a blank line and
    // does not replace it. The 16 in the result is the type 0x10.
    std::string remark = "kept";
    CTree tree(isup->protocol(CCS7::ISUP));
    isup->protocol(CCS7::ISUP)->decodeMessage(frame.data(), int32_t(frame.size()), nullptr,
                                               &tree, nullptr, &remark);
    QCOMPARE(remark, std::string("kept\n\nISUPX:TypeOut:16:\"RLC\""));
}

QTEST_GUILESS_MAIN(TestSs7Protocols)
#include "tst_ss7_protocols.moc"
