#include "container.h"
#include "error.h"
#include "field.h"
#include "listing.h"
#include "messages/abismessage.h"
#include "messages/abisnmmessage.h"
#include "messages/dssmessage.h"
#include "messages/hupmessage.h"
#include "messages/isupmessage.h"
#include "messages/sccpmessage.h"
#include "messages/v5message.h"
#include "protocol.h"
#include "support/leveldump.h"
#include "support/treedump.h"
#include "tree.h"
#include "support/qtcheck.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace engine;

namespace {

std::vector<uint8_t> hex(const char* text)
{
    std::vector<uint8_t> out;
    for (const QByteArray& b : QByteArray(text).split(' '))
        if (!b.isEmpty())
            out.push_back(uint8_t(b.toUInt(nullptr, 16)));
    return out;
}

QString hexText(const uint8_t* data, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString("%1").arg(data[i], 2, 16, QChar('0')).toUpper();
    return out.join(' ');
}

QString label(const QString& text) { return text.leftJustified(30, '.'); }

// The line of an 8-bit DEC field at octet n, depth 0, whole octet.
QString octetLine(int n, int value, const QString& text)
{
    QString head = QString::number(n) + ' ';
    return head.rightJustified(8, ' ') + QString::number(value, 2).rightJustified(8, '0') + ' ' +
           label(text) + ' ' + QString::number(value) + " Dec";
}

// A protocol that remembers where the user data begins.
class Proto : public TProtocol {
public:
    Proto(int bitOrder) : TProtocol("P", 1, "P", nullptr, nullptr) { setBitOrder(bitOrder); }
    void setUserDataPosition(int32_t bit) override { userData.push_back(bit); }
    std::vector<int32_t> userData;
};

struct Fixture {
    Proto p;
    TSummaryRow row;
    LevelMessage level{&row};
    CTree tree{&p};
    std::vector<uint8_t> frame;
    int nextId = 600;

    explicit Fixture(int bitOrder = 1) : p(bitOrder) {}

    int field(const QString& text, int width = 8, int id = -1)
    {
        FieldSpec s;
        s.width = width;
        s.text = text.toStdString();
        s.name = s.text;
        s.id = id >= 0 ? id : nextId++;
        p.AddComponent(std::make_unique<Field>(&p, s));
        return s.id;
    }
    // A named header field: its name is declared, so headerComponent finds it.
    int header(const char* name, int width = 8)
    {
        const int id = p.addDeclaredName(name);
        return field(name, width, id);
    }
    // A parameter of that id holding the fields.
    int parameter(int id, std::initializer_list<int> fields, bool fixed = false)
    {
        auto c = std::make_unique<TContainer>(&p, "", id, false, fixed, 0, nullptr);
        for (int f : fields)
            c->addSubcomponent(f, nullptr);
        p.AddComponent(std::move(c));
        return id;
    }
    int32_t decode(TMessage& m, const char* bytes, int32_t start = 0)
    {
        frame = hex(bytes);
        int32_t pos = start;
        m.decode(frame.data(), int32_t(frame.size()), &pos, &level, &tree);
        return pos;
    }
    QStringList full() const { return toList(enginetest::levelLines(&level, 0)); }
    QStringList marked() const { return full().filter(QRegularExpression("^!")); }
};

// Q.763 shapes: NCI fixed (6), variable CdPN (4, two octets) and Calling (10, one octet),
// optional 57 (one octet) and 49 (16 bits).
struct Isup : Fixture {
    std::unique_ptr<ISUPMessage> m;
    Isup()
    {
        for (const char* n : {"Param", "Length", "Point", "MType"})
            header(n);
        header("CIC", 12);
        header("SP4", 4);
        parameter(6, {field("NCI")});
        parameter(4, {field("Nature"), field("Digits")});
        parameter(10, {field("Calling")});
        parameter(57, {field("Opt57")});
        parameter(49, {field("Opt49", 16)});
        m = std::make_unique<ISUPMessage>(&p, 1);
        m->AddComponent(0, 6);
        m->AddComponent(1, 4);
        m->AddComponent(1, 10);
        m->AddComponent(2, 57);
        m->AddComponent(2, 49);
    }
};

const char* kIam = "11 03 05 06 02 83 21 01 55 39 01 77 31 02 34 12 00";

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    void isupIam();
    void isupErrors_data();
    void isupErrors();
    void sccpWrongPointer_data();
    void sccpWrongPointer();
    void sccpUserData();
    void dss_data();
    void dss();
    void abis();
    void abisNm();
    void hup();
    void stalls();
    void listLimits();
    void missingHeaders();
    void headerComponentByName();
    void isupEncode();
    void sccpEncode();
    void dssV5Encode_data();
    void dssV5Encode();
    void encodeOutOfSpace();
};

void TestMessages::isupIam()
{
    Isup f;
    QCOMPARE(f.decode(*f.m, kIam), 17 * 8);
    QCOMPARE(f.full(), (QStringList{
                           octetLine(0, 0x11, "NCI"),
                           octetLine(1, 3, "Point"), octetLine(2, 5, "Point"),
                           octetLine(3, 6, "Point"),
                           octetLine(4, 2, "Length"), octetLine(5, 0x83, "Nature"),
                           octetLine(6, 0x21, "Digits"),
                           octetLine(7, 1, "Length"), octetLine(8, 0x55, "Calling"),
                           octetLine(9, 57, "Param"), octetLine(10, 1, "Length"),
                           octetLine(11, 0x77, "Opt57"),
                           octetLine(12, 49, "Param"), octetLine(13, 2, "Length"),
                           "     14 ***b16** " + label("Opt49") + " 4660 Dec",
                           octetLine(16, 0, "Param")}));
    QVERIFY(!f.level.isMarked());
    QCOMPARE(f.tree.GetBranchById(49)->GetValueOfComponentByTreeId(0), 0x1234);
    QCOMPARE(f.tree.GetBranchById(4)->GetValueOfComponentByTreeId(1), 0x21);
}

void TestMessages::isupErrors_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("wrong parameter length")
        << "11 03 05 07 02 83 21 02 55 66 39 01 77 00"
        << QStringList{"!ISUP error: Wrong parameter length", "!Remainder:66 "};
    QTest::newRow("unexpected optional")
        << "11 03 05 06 02 83 21 01 55 99 01 AB 39 01 77 00"
        << QStringList{"!ISUP error: Unexpected optional parameter", "!Contents:AB "};
    QTest::newRow("two spare octets") << QString(kIam) + " EE FF"
        << QStringList{"!ISUP error: Message too long", "!Remainder:EE FF "};
    QTest::newRow("parameter too long for its length")
        << "11 03 05 06 01 83 21 01 55 00"
        // CdPN reads past its one octet; the next length octet is then 21 (33 octets),
        // which is not where the pointers name, nor is the end octet.
        << QStringList{"!ISUP error: Wrong parameter length", "!ISUP error: Wrong pointer",
                       "!ISUP error: Wrong parameter length", "!Remainder:55 00 ",
                       "!ISUP error: Wrong pointer"};
    // The parts are read in sequence whatever the pointers say.
    QTest::newRow("pointer past the end") << "11 40 05 06 02 83 21 01 55 39 01 77 31 02 34 12 00"
        << QStringList{"!ISUP error: Wrong pointer"};
    QTest::newRow("optional pointer past the end")
        << "11 03 05 60 02 83 21 01 55 39 01 77 31 02 34 12 00"
        << QStringList{"!ISUP error: Wrong pointer"};
    QTest::newRow("pointer to another octet") << "11 03 04 06 02 83 21 01 55 39 01 77 31 02 34 12 00"
        << QStringList{"!ISUP error: Wrong pointer"};
}

void TestMessages::isupErrors()
{
    QFETCH(QString, bytes);
    Isup f;
    f.decode(*f.m, bytes.toLatin1().constData());
    QTEST(f.marked(), "marked");
    QVERIFY(f.level.isMarked());
}

void TestMessages::sccpWrongPointer_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("well formed") << "80 03 04 05 01 AA 01 BB 02 DE AD" << QStringList{};
    QTest::newRow("pointer past the end") << "80 03 04 30 01 AA 01 BB 02 DE AD"
        << QStringList{"!SCCP error: Wrong pointer"};
    QTest::newRow("two pointers elsewhere") << "80 04 05 05 01 AA 01 BB 02 DE AD"
        << QStringList{"!SCCP error: Wrong pointer", "!SCCP error: Wrong pointer"};
}

// UDT's layout: a mismatch is marked and the parts are still read in sequence.
void TestMessages::sccpWrongPointer()
{
    QFETCH(QString, bytes);
    Fixture f;
    for (const char* n : {"SCCP_param", "Length", "Point", "Mtype_SCCP", "SP4"})
        f.header(n);
    f.header("CIC", 12);
    f.parameter(1, {f.field("Class")});
    f.parameter(3, {f.field("Called")});
    f.parameter(4, {f.field("Calling")});
    f.parameter(15, {f.field("D1"), f.field("D2")});
    SCCPMessage udt(&f.p, 9);
    udt.AddComponent(0, 1);
    udt.AddComponent(1, 3);
    udt.AddComponent(1, 4);
    udt.AddComponent(1, 15);
    QCOMPARE(f.decode(udt, bytes.toLatin1().constData()), 88);
    QTEST(f.marked(), "marked");
    QCOMPARE(f.p.userData, std::vector<int32_t>{72});
    QCOMPARE(f.tree.GetBranchById(15)->GetValueOfComponentByTreeId(1), 0xAD);
}

void TestMessages::sccpUserData()
{
    Fixture f;
    for (const char* n : {"SCCP_param", "Length", "Point", "Mtype_SCCP", "SP4"})
        f.header(n);
    f.header("CIC", 12);
    f.parameter(1, {f.field("Class")});
    f.parameter(2, {f.field("Ref", 24)});
    f.parameter(3, {f.field("Called")});
    f.parameter(4, {f.field("Calling")});
    f.parameter(15, {f.field("D1"), f.field("D2")});
    SCCPMessage udt(&f.p, 9);
    udt.AddComponent(0, 1);
    udt.AddComponent(1, 3);
    udt.AddComponent(1, 4);
    udt.AddComponent(1, 15);
    QCOMPARE(f.decode(udt, "80 03 04 05 01 AA 01 BB 02 DE AD"), 88);
    QCOMPARE(f.p.userData, std::vector<int32_t>{72});
    QVERIFY(!f.level.isMarked());

    f.p.userData.clear();
    SCCPMessage cr(&f.p, 1);
    cr.AddComponent(0, 2);
    cr.AddComponent(1, 3);
    cr.AddComponent(2, 15);
    QCOMPARE(f.decode(cr, "01 02 03 02 03 01 AA 0F 02 DE AD 00"), 96);
    QCOMPARE(f.p.userData, std::vector<int32_t>{72});
    QCOMPARE(f.tree.GetBranchById(15)->GetValueOfComponentByTreeId(1), 0xAD);
}

void TestMessages::dss_data()
{
    QTest::addColumn<bool>("v5");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<int>("calledDigit");
    for (bool v5 : {false, true}) {
        const QString fam = v5 ? "V5" : "DSS1";
        QTest::addRow("%s single-octet element between two", v5 ? "v5" : "dss")
            << v5 << "04 02 88 90 A1 70 03 81 31 32" << QStringList{} << 0x32;
        QTest::addRow("%s element uses 2 of 4 octets", v5 ? "v5" : "dss")
            << v5 << "04 04 88 90 EE FF 70 03 81 31 32"
            << QStringList{"!" + fam + " error: Wrong IE length", "!Remainder:EE FF "} << 0x32;
        QTest::addRow("%s unknown element of length 3", v5 ? "v5" : "dss")
            << v5 << "7E 03 01 02 03 70 03 81 31 32"
            << QStringList{v5 ? "!V5 error: Unexpected informational element"
                              : "!DSS error: Unexpected informational element",
                           "!Contents:01 02 03 "} << 0x32;
    }
}

void TestMessages::dss()
{
    QFETCH(bool, v5);
    QFETCH(QString, bytes);
    Fixture f(2);
    f.header(v5 ? "InfoElement" : "INFO_ELEM");
    f.header(v5 ? "LengthOfContext" : "Param_Length");
    f.parameter(4, {f.field("Coding"), f.field("Rate")});
    f.parameter(0x70, {f.field("Plan"), f.field("Digit1"), f.field("Digit2")});
    std::unique_ptr<FamilyMessage> m;
    if (v5)
        m = std::make_unique<V5Message>(&f.p, 5);
    else
        m = std::make_unique<DSSMessage>(&f.p, 5);
    m->AddComponent(0, 4);
    m->AddComponent(2, 0x70);
    f.p.context()->depth = 4;
    const int32_t end = f.decode(*m, bytes.toLatin1().constData());
    QCOMPARE(end, int32_t(f.frame.size()) * 8);
    QCOMPARE(f.p.context()->depth, 0);
    QTEST(f.marked(), "marked");
    QTEST(f.tree.GetBranchById(0x70)->GetValueOfComponentByTreeId(2), "calledDigit");
}

void TestMessages::abis()
{
    Fixture f(2);
    f.header("InfoElem");
    f.header("Param_Length");
    f.parameter(11, {f.field("L16", 16), f.field("X"), f.field("Y")});
    f.parameter(5, {f.field("Fixed")}, true);
    f.parameter(7, {f.field("Seven")});
    A_BISMessage m(&f.p, 1);
    for (int id : {11, 5, 7})
        m.AddComponent(0, id);
    QCOMPARE(m.components().count(), 3);
    QCOMPARE(f.decode(m, "0B 00 02 AA BB 05 CC 07 01 DD 09 01 02"), 13 * 8);
    QCOMPARE(f.marked(), (QStringList{"!A_BIS error: Unexpected informational element",
                                      "!Contents:01 02 "}));
    QCOMPARE(f.tree.GetBranchById(11)->GetValueOfComponentByTreeId(2), 0xBB);
    QCOMPARE(f.tree.GetBranchById(5)->GetValueOfComponentByTreeId(0), 0xCC);
    QCOMPARE(f.tree.GetBranchById(7)->GetValueOfComponentByTreeId(0), 0xDD);
    uint8_t buffer[4] = {};
    QCOMPARE(m.encode(buffer, 4, &f.tree), 0);
}

void TestMessages::abisNm()
{
    Fixture f(2);
    f.header("Param");
    f.header("LengthIndicator");
    f.parameter(1, {f.field("Head")}, true);
    f.parameter(5, {f.field("Fixed")}, true);
    A_BIS_NMMessage m(&f.p, 1);
    m.AddComponent(0, 1);
    m.AddComponent(0, 5);
    QCOMPARE(f.decode(m, "AA BB 05 CC 09 01"), 48);
    QCOMPARE(f.full().mid(0, 3), (QStringList{octetLine(0, 0xAA, "Head"),
                                              octetLine(1, 0xBB, "Fixed"),
                                              octetLine(2, 5, "Param")}));
    QCOMPARE(f.marked(), (QStringList{"!A_BIS_NM error: Unexpected informational element",
                                      "!Contents:01 "}));
    QCOMPARE(f.tree.GetCountById(5), 2);
}

void TestMessages::hup()
{
    {
        Fixture f;
        HUPMessage m(&f.p, 1);
        m.AddComponent(0, f.field("H1"));
        m.AddComponent(2, f.field("H2"));
        m.AddComponent(3, f.field("H3"));
        QCOMPARE(f.decode(m, "01 02 03 04"), 16);
        QCOMPARE(f.marked(), (QStringList{"!Error: Incorrect message length", "!Remainder:03 04 "}));
        uint8_t buffer[4] = {};
        QCOMPARE(m.encode(buffer, 4, &f.tree), 0);
    }
    {
        Fixture f;
        HUPMessage m(&f.p, 1);
        m.AddComponent(0, f.field("H1"));
        m.AddComponent(0, f.field("H2"));
        f.decode(m, "01");
        QCOMPARE(f.marked(), QStringList{"!Error: Message too short"});
    }
}

void TestMessages::stalls()
{
    // Identifiers that cannot be read at a misaligned end stall the loops; they end.
    {
        Fixture f(2);
        f.header("INFO_ELEM");
        f.header("Param_Length");
        DSSMessage m(&f.p, 5);
        f.decode(m, "04", 4);
        QVERIFY(f.marked().contains("!Error: Message too short"));
    }
    {
        Fixture f(2);
        f.header("InfoElem");
        f.header("Param_Length");
        f.parameter(0, {f.field("Zero", 0 + 1)});
        A_BISMessage m(&f.p, 1);
        m.AddComponent(0, 0);
        // An id read past the end gives 0, whose element reads nothing more.
        f.decode(m, "00", 4);
        QVERIFY(f.level.isMarked());
    }
    {
        Isup f;
        f.decode(*f.m, "11 03 05 06 02 83 21 01 55 39", 4);
        QVERIFY(f.level.isMarked());
    }
}

void TestMessages::listLimits()
{
    Fixture f;
    const int id = f.field("X");
    for (auto make : std::vector<std::function<std::unique_ptr<FamilyMessage>()>>{
             [&] { return std::make_unique<ISUPMessage>(&f.p, 1); },
             [&] { return std::make_unique<DSSMessage>(&f.p, 1); },
             [&] { return std::make_unique<HUPMessage>(&f.p, 1); }}) {
        std::unique_ptr<FamilyMessage> m = make();
        for (int i = 0; i < FamilyMessage::kMaxListEntries; ++i)
            m->AddComponent(2, id);
        QCOMPARE(thrown([&] { m->AddComponent(2, id); }),
                 QString("Codec internal error / CArray: AddElement : Array limits exceeded!"));
    }
    ISUPMessage isup(&f.p, 1);
    QCOMPARE(thrown([&] { isup.AddComponent(0, 999); }),
             QString("ISUP Message :: AddComponent / Component 999 not found. DB line 0"));
    V5Message v5(&f.p, 1);
    QCOMPARE(thrown([&] { v5.AddComponent(0, 998); }),
             QString("V5Message :: AddComponent / Component 998 not found. DB line 0"));
    A_BIS_NMMessage nm(&f.p, 1);
    QCOMPARE(thrown([&] { nm.AddComponent(0, 997); }),
             QString("A_BIS_NMMessage :: AddComponent / Component 997 not found. DB line 0"));
}

void TestMessages::missingHeaders()
{
    Fixture f;
    uint8_t buffer[64] = {};
    auto dec = [&](TMessage& m) {
        return thrown([&] { f.decode(m, "00 00"); });
    };
    ISUPMessage isup(&f.p, 1);
    SCCPMessage sccp(&f.p, 1);
    DSSMessage dss(&f.p, 1);
    V5Message v5(&f.p, 1);
    A_BISMessage abis(&f.p, 1);
    A_BIS_NMMessage nm(&f.p, 1);
    const QString missing = " / Required component not present";
    QCOMPARE(dec(isup), "ISUP Message decoding" + missing);
    QCOMPARE(dec(sccp), "SCCPMessage decoding" + missing);
    QCOMPARE(dec(dss), "DSS Message decoding" + missing);
    QCOMPARE(dec(v5), "V5 Message decoding" + missing);
    QCOMPARE(dec(abis), "A_BIS Message decoding" + missing);
    QCOMPARE(dec(nm), "A_BIS_NM Message decoding" + missing);
    QCOMPARE(thrown([&] { isup.encode(buffer, 64, &f.tree); }), "ISUP Message encoding" + missing);
    QCOMPARE(thrown([&] { sccp.encode(buffer, 64, &f.tree); }), "SCCP Message encoding" + missing);
    QCOMPARE(thrown([&] { dss.encode(buffer, 64, &f.tree); }), "DSS Message decoding" + missing);
    QCOMPARE(thrown([&] { v5.encode(buffer, 64, &f.tree); }), "V5 Message decoding" + missing);
    // SCCP needs CIC and SP4 too.
    for (const char* n : {"SCCP_param", "Length", "Point", "Mtype_SCCP"})
        f.header(n);
    QCOMPARE(dec(sccp), "SCCPMessage decoding" + missing);
}

void TestMessages::headerComponentByName()
{
    Fixture f;
    const int declared = f.header("Length");
    f.p.setPredefinedName(5, "PD");
    f.field("PD", 8, 5);
    f.p.addDeclaredName("NoComponent");
    QCOMPARE(f.p.headerComponent("Length"), f.p.getComponent(declared));
    QCOMPARE(f.p.headerComponent("PD"), f.p.getComponent(5));
    QCOMPARE(f.p.headerComponent("NoComponent"), nullptr);
    QCOMPARE(f.p.headerComponent("Unknown"), nullptr);
    QCOMPARE(f.p.headerComponent(nullptr), nullptr);
}

void TestMessages::isupEncode()
{
    Isup f;
    f.decode(*f.m, kIam);
    f.tree.AddComponent(f.p.getIdByName("CIC"), 0x123);
    uint8_t buffer[64];
    memset(buffer, 0xEE, sizeof buffer);
    const int32_t n = f.m->encode(buffer, 64, &f.tree);
    QCOMPARE(n, 28);
    // Eight octets left for MTP, CIC 0x123 with SP4 0, IAM, then the body as decoded:
    // pointers as distances, the last optional parameter present, the end octet.
    QCOMPARE(hexText(buffer, n), QString("EE EE EE EE EE EE EE EE 23 01 01 ") +
                                     QString(kIam));

    // The round trip gives the same values per component.
    Isup g;
    g.decode(*g.m, hexText(buffer + 11, n - 11).toLatin1().constData());
    f.tree.RemoveById(f.p.getIdByName("CIC"));
    QCOMPARE(QString::fromStdString(enginetest::dumpTree(&g.tree)),
             QString::fromStdString(enginetest::dumpTree(&f.tree)).remove(",~=291"));

    // No optional entry: the optional pointer stays 0 and no end octet follows.
    Isup h;
    h.decode(*h.m, "11 03 05 00 02 83 21 01 55");
    QCOMPARE(hexText(buffer, h.m->encode(buffer, 64, &h.tree)).mid(33),
             QString("11 03 05 00 02 83 21 01 55"));
}

void TestMessages::sccpEncode()
{
    Fixture f;
    for (const char* n : {"SCCP_param", "Length", "Point", "Mtype_SCCP", "SP4"})
        f.header(n);
    f.header("CIC", 12);
    f.parameter(2, {f.field("Ref", 24)});
    f.parameter(3, {f.field("Called")});
    f.parameter(15, {f.field("D1"), f.field("D2")});
    SCCPMessage cr(&f.p, 1);
    cr.AddComponent(0, 2);
    cr.AddComponent(1, 3);
    cr.AddComponent(2, 15);
    const char* body = "01 02 03 02 03 01 AA 0F 02 DE AD 00";
    f.decode(cr, body);
    uint8_t buffer[32] = {};
    const int32_t n = cr.encode(buffer, 32, &f.tree);
    QCOMPARE(hexText(buffer, n), QString("00 00 00 00 00 00 00 00 01 ") + body);
}

void TestMessages::dssV5Encode_data()
{
    QTest::addColumn<bool>("v5");
    QTest::newRow("dss") << false;
    QTest::newRow("v5") << true;
}

void TestMessages::dssV5Encode()
{
    QFETCH(bool, v5);
    Fixture f(2);
    f.header(v5 ? "InfoElement" : "INFO_ELEM");
    f.header(v5 ? "LengthOfContext" : "Param_Length");
    const int first = v5 ? f.header("HEADER") : f.header("PD");
    const int crv = v5 ? -1 : f.header("CallReferenceValue");
    f.header("MType");
    f.parameter(4, {f.field("Coding"), f.field("Rate")});
    f.parameter(0x70, {f.field("Plan"), f.field("Digit1"), f.field("Digit2")});
    f.parameter(0x6C, {f.field("Absent")});
    std::unique_ptr<FamilyMessage> m;
    if (v5)
        m = std::make_unique<V5Message>(&f.p, 5);
    else
        m = std::make_unique<DSSMessage>(&f.p, 5);
    m->AddComponent(0, 4);
    m->AddComponent(2, 0x6C);
    m->AddComponent(2, 0x70);
    f.decode(*m, "04 02 88 90 70 03 81 31 32");
    if (v5)
        f.tree.AddComponent(first, 0x48);
    else
        f.tree.AddComponent(crv, 0x05);
    uint8_t buffer[32] = {};
    const int32_t n = m->encode(buffer, 32, &f.tree);
    QCOMPARE(hexText(buffer, n), QString("00 00 00 00 ") + (v5 ? "48" : "08 05") +
                                     " 05 04 02 88 90 70 03 81 31 32");
}

void TestMessages::encodeOutOfSpace()
{
    Isup f;
    f.decode(*f.m, kIam);
    uint8_t buffer[64] = {};
    for (int size : {0, 9, 12, 20, 27})
        QCOMPARE(thrown([&] { f.m->encode(buffer, size, &f.tree); }),
                 QString("ISUPMessage :: encode / Encoding:Out of stream space"));
    QCOMPARE(f.m->encode(buffer, 28, &f.tree), 28);
    Fixture g(2);
    g.header("INFO_ELEM");
    g.header("Param_Length");
    g.header("PD");
    g.header("CallReferenceValue");
    g.header("MType");
    DSSMessage dss(&g.p, 5);
    QCOMPARE(thrown([&] { dss.encode(buffer, 5, &g.tree); }),
             QString("DSSMessage :: encode / Encoding:Out of stream space"));
}

QTEST_APPLESS_MAIN(TestMessages)
#include "tst_messages.moc"
