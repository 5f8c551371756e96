#include "asn1/asnchoice.h"
#include "asn1/asnmessage.h"
#include "asn1/ber.h"
#include "asn1/constructor.h"
#include "asn1/primitive.h"
#include "asn1/sequence.h"
#include "attribute.h"
#include "container.h"
#include "error.h"
#include "field.h"
#include "listing.h"
#include "protocol.h"
#include "support/leveldump.h"
#include "support/testcomponent.h"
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

std::unique_ptr<TBerItem> tag(int cls, int form, int32_t number)
{
    return std::make_unique<TBerItem>(cls, form, number);
}

QString label(const char* text) { return QString(text).leftJustified(30, '.'); }

// Ids of the fixture's components.
enum { A = 300, B, Seq, Outer, Inner, Empty, SeqOfA, Choice, Begin, End, Abort, Untagged,
       Cont, F, K, MT };

// A protocol with two context-tagged DEC primitives A [0] and B [1] and room for more.
struct Fixture {
    TProtocol p{"TCAP", 1, "TCAP", nullptr, nullptr};
    TSummaryRow row;
    LevelMessage level{&row};
    CTree tree{&p};
    std::vector<uint8_t> frame;

    Fixture()
    {
        p.AddComponent(std::make_unique<TPrimitive>(&p, tag(2, 0, 0), A, "a", "A", TPrimitive::Dec,
                                                    nullptr, -1, 1));
        p.AddComponent(std::make_unique<TPrimitive>(&p, tag(2, 0, 1), B, "b", "B", TPrimitive::Dec,
                                                    nullptr, -1, 1));
    }
    Constructor* constructor(int id, std::unique_ptr<TBerItem> t, const char* text)
    {
        auto c = std::make_unique<Constructor>(&p, std::move(t), id, text, text);
        Constructor* raw = c.get();
        p.AddComponent(std::move(c));
        return raw;
    }
    // SEQUENCE "Seq" of A and B, both mandatory.
    Constructor* seq()
    {
        Constructor* c = constructor(Seq, tag(0, 1, 16), "Seq");
        c->addElement(A, false);
        c->addElement(B, false);
        return c;
    }
    int32_t decode(TComponent* c, const char* bytes, int32_t start = 0)
    {
        frame = hex(bytes);
        int32_t pos = start;
        c->decode(frame.data(), int32_t(frame.size()), &pos, &level, &tree, nullptr);
        return pos;
    }
    QStringList full() const { return toList(enginetest::levelLines(&level, 0)); }
    QStringList shortList() const { return toList(enginetest::levelLines(&level, 1)); }
};

} // namespace

class TestAsn1 : public QObject {
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void headerCutByEnd();
    void dumpItem();
    void independentVectors();
    void primitive_data();
    void primitive();
    void primitiveColumn_data();
    void primitiveColumn();
    void primitiveContainer();
    void constructorFrames_data();
    void constructorFrames();
    void constructorCondition();
    void constructorContextRestored();
    void endOfParameterAfterPrimitive();
    void choice();
    void sequence_data();
    void sequence();
    void messages_data();
    void messages();
    void messageTrees();
    void buildErrors();
    void copies();
};

void TestAsn1::header_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("tagNumber");
    QTest::addColumn<int>("cls");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("indefinite");
    QTest::addColumn<int>("endBit");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("universal constructed") << "30 03 01 02 03" << 0 << 16 << 0 << 1 << 3 << false
        << 16 << QStringList{"     |tag code=16, constr, uni, length=3"};
    QTest::newRow("high tag 31") << "9F 1F 01 00" << 0 << 31 << 2 << 0 << 1 << false << 24
        << QStringList{"     |tag code=31, prim, c_spec, length=1"};
    QString long256 = "04 82 01 00";
    for (int i = 0; i < 256; ++i)
        long256 += " 00";
    QTest::newRow("long length 256") << long256 << 0 << 4 << 0 << 0 << 256 << false << 32
        << QStringList{"     |tag code=4, prim, uni, length=256"};
    QTest::newRow("indefinite") << "30 80 00 00" << 0 << 16 << 0 << 1 << 0 << true << 16
        << QStringList{"     |tag code=16, constr, uni, length=0"};
    QTest::newRow("depth 2") << "A1 00" << 2 << 1 << 2 << 1 << 0 << false << 16
        << QStringList{"         |tag code=1, constr, c_spec, length=0"};
    QTest::newRow("three-octet high tag") << "BF 81 80 01 00" << 0 << 16385 << 2 << 1 << 0 << false
        << 40 << QStringList{"     |tag code=16385, constr, c_spec, length=0"};
    QTest::newRow("private application") << "C2 00 65 00" << 0 << 2 << 3 << 0 << 0 << false << 16
        << QStringList{"     |tag code=2, prim, p_use, length=0"};
    QTest::newRow("fifth continuation octet") << "1F 81 81 81 81 01 00" << 0 << 2113665 << 0 << 0
        << 0 << false << 56
        << QStringList{"     |tag code=2113665, prim, uni, length=0", "!Error: Invalid BER header",
                       "!Remainder : 1F 81 81 81 81 01 00 "};
    QTest::newRow("five length octets") << "04 85 01 02 03 04 05" << 0 << 4 << 0 << 0 << 0 << false
        << 56
        << QStringList{"     |tag code=4, prim, uni, length=0", "!Error: Invalid BER header",
                       "!Remainder : 04 85 01 02 03 04 05 "};
    QTest::newRow("reserved length FF") << "04 FF 01" << 0 << 4 << 0 << 0 << 0 << false << 24
        << QStringList{"     |tag code=4, prim, uni, length=0", "!Error: Invalid BER header",
                       "!Remainder : 04 FF 01 "};
    QTest::newRow("length past the data") << "04 05 01 02" << 0 << 4 << 0 << 0 << 2 << false << 16
        << QStringList{"     |tag code=4, prim, uni, length=5", "!Error: Message too short!"};
    QTest::newRow("long length past the data") << "04 84 FF FF FF FF 01" << 0 << 4 << 0 << 0 << 1
        << false << 48
        << QStringList{"     |tag code=4, prim, uni, length=4294967295", "!Error: Message too short!"};
}

void TestAsn1::header()
{
    QFETCH(QString, bytes);
    QFETCH(int, depth);
    Fixture f;
    f.frame = hex(bytes.toLatin1().constData());
    f.p.context()->depth = depth;
    TBerItem item;
    int32_t pos = 0;
    const int32_t number = item.readHeader(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos,
                                           &f.level);
    QTEST(int(number), "tagNumber");
    QTEST(item.tagNumber(), "tagNumber");
    QTEST(item.berClass(), "cls");
    QTEST(item.form(), "form");
    QTEST(item.length(), "length");
    QTEST(item.indefinite(), "indefinite");
    QTEST(int(pos), "endBit");
    QTEST(f.full(), "lines");

    // A silent read gives the same item and no line.
    Fixture g;
    TBerItem silent;
    pos = 0;
    silent.readHeader(&g.p, f.frame.data(), int32_t(f.frame.size()), &pos, nullptr);
    QCOMPARE(silent.length(), item.length());
    QTEST(int(pos), "endBit");
    QVERIFY(g.full().isEmpty());
}

void TestAsn1::headerCutByEnd()
{
    for (const char* bytes : {"1F 81", "04", "04 82 01"}) {
        Fixture f;
        f.frame = hex(bytes);
        TBerItem item;
        int32_t pos = 0;
        QCOMPARE(thrown([&] {
                     item.readHeader(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos, &f.level);
                 }),
                 QString("Decoder internal error / Read:Stream limits exceeded!"));
    }
}

void TestAsn1::dumpItem()
{
    {
        Fixture f;
        f.frame = hex("30 07 04 01 AA 30 02 05 00");
        TBerItem item;
        int32_t pos = 0;
        item.dumpItem(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos, &f.level, 1, 72);
        QCOMPARE(pos, 72);
        QCOMPARE(f.full(), (QStringList{"     |tag code=16, constr, uni, length=7",
                                        "       |tag code=4, prim, uni, length=1",
                                        "       Component contents:AA ",
                                        "       |tag code=16, constr, uni, length=2",
                                        "         |tag code=5, prim, uni, length=0"}));
        QCOMPARE(f.p.context()->depth, 0);
    }
    {
        Fixture f;
        f.frame = hex("04 02 AA BB");
        TBerItem item;
        int32_t pos = 0;
        item.dumpItem(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos, &f.level, 1, 32);
        QCOMPARE(pos, 0);
        QCOMPARE(f.full(), (QStringList{"     |tag code=4, prim, uni, length=2",
                                        "!Unexpected tag form", "!Component remainder:AA BB "}));
        QCOMPARE(f.shortList(), (QStringList{"!Unexpected tag form", "!Component remainder:AA BB "}));
    }
    {
        // A constructed item nested deeper than the dump follows ends without a crash.
        Fixture f;
        std::string bytes;
        for (int i = 0; i < 200; ++i)
            bytes += "30 80 ";
        bytes += "00 00";
        f.frame = hex(bytes.c_str());
        TBerItem item;
        int32_t pos = 0;
        item.dumpItem(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos, nullptr, 1,
                      int64_t(f.frame.size()) * 8);
        QCOMPARE(pos, int32_t(f.frame.size()) * 8);
    }
    {
        // A nested length that runs past the item holding it is cut there, marked, and
        // its octets are not dumped again by the items that follow.
        Fixture f;
        f.frame = hex("30 03 30 05 04 01 AA 04 01 BB");
        TBerItem item;
        int32_t pos = 0;
        item.dumpItem(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos, &f.level, 1, 80);
        QCOMPARE(pos, 40);
        QCOMPARE(f.full(), (QStringList{"     |tag code=16, constr, uni, length=3",
                                        "       |tag code=16, constr, uni, length=5",
                                        "!Error: Message too short!",
                                        "         |tag code=4, prim, uni, length=1",
                                        "!Error: Message too short!"}));
    }
    {
        // Found by fuzzing: overlapping nested lengths made the dump exponential.
        Fixture f;
        f.frame = hex("677f621b627fb902621b488064000000000000003162621b627fb902621b4880640000000000"
                      "0000316262626262626262b902627fb902677fb902621b48807f677fb902627fb902628167"
                      "7fb902627fb902b902627fb902677fb902621b48807f677fb907627fb9026281677fcdb902"
                      "627fb90262626262626262b902627fb902677fb902621b48807f677fb902627fb902628167"
                      "7fb902627fb902b902627fb902677fb902621b48807f677fb907627fb9026281677fcdb902"
                      "627fb9026281ed01263d02");
        TBerItem item;
        int32_t pos = 0;
        try {
            item.dumpItem(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos, &f.level, 1,
                          int64_t(f.frame.size()) * 8);
        } catch (const TError&) {
        }
        QVERIFY2(f.full().size() < 200, qPrintable(QString::number(f.full().size())));
    }
}

void TestAsn1::independentVectors()
{
    // Encodings made by pyasn1 from known structures (tools/gen_ber_vectors.py).
    QFile file(QFINDTESTDATA("asn1/ber_vectors.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList blocks = QString::fromUtf8(file.readAll()).split("\n\n", Qt::SkipEmptyParts);
    int checked = 0;
    for (const QString& block : blocks) {
        QStringList lines = block.split('\n', Qt::SkipEmptyParts);
        while (!lines.isEmpty() && lines.first().startsWith('#'))
            lines.removeFirst();
        if (lines.isEmpty())
            continue;
        QVERIFY(lines.first().startsWith("bytes: "));
        Fixture f;
        f.frame = hex(lines.takeFirst().mid(7).toLatin1().constData());
        const int form = (f.frame[0] >> 5) & 1;
        TBerItem item;
        int32_t pos = 0;
        const int64_t end = int64_t(f.frame.size()) * 8;
        item.dumpItem(&f.p, f.frame.data(), int32_t(f.frame.size()), &pos, &f.level, form, end);
        QCOMPARE(f.full(), lines);
        QCOMPARE(int64_t(pos), end);
        ++checked;
    }
    QCOMPARE(checked, 10);
}

void TestAsn1::primitive_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("entries");

    const QString head = "     |tag code=0, prim, c_spec, length=";
    QTest::newRow("dec") << 1 << "80 02 01 2C"
        << QStringList{head + "2", "     " + label("Value") + " 300 Dec"} << 1;
    QTest::newRow("dec bit 31") << 1 << "80 04 80 00 00 00"
        << QStringList{head + "4", "     " + label("Value") + " 2147483648 Dec"} << 1;
    QTest::newRow("hex") << 2 << "80 02 01 2C"
        << QStringList{head + "2", "     " + label("Value") + " 12C Hex"} << 1;
    QTest::newRow("string hit") << 3 << "80 01 07"
        << QStringList{head + "1", "     " + label("Value") + " Seven 7 Hex"} << 1;
    QTest::newRow("string miss") << 3 << "80 02 01 2C"
        << QStringList{head + "2", "     " + label("Value") + " Unknown value 12C Hex"} << 1;
    QTest::newRow("length 0") << 1 << "80 00" << QStringList{head + "0"} << 0;
    QTest::newRow("length 5") << 1 << "80 05 01 02 03 04 05"
        << QStringList{head + "5", "     " + label("Value") + " 01 02 03 04 05 "} << 0;
}

void TestAsn1::primitive()
{
    QFETCH(int, format);
    QFETCH(QString, bytes);
    Fixture f;
    auto table = std::make_unique<StrCond>(StrCond::Equal, 7, "Seven", nullptr, 0);
    TPrimitive prim(&f.p, tag(2, 0, 0), 400, "v", "Value", format, std::move(table), -1, 1);
    const int32_t end = f.decode(&prim, bytes.toLatin1().constData());
    QCOMPARE(end, int32_t(f.frame.size()) * 8);
    QTEST(f.full(), "lines");
    QTEST(f.tree.count(), "entries");
    if (f.tree.count() && format == 1 && f.frame.size() == 4)
        QCOMPARE(f.tree.GetValueOfComponentByTreeId(0), 300);
}

void TestAsn1::primitiveColumn_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("column");
    QTest::newRow("append dec") << 0 << 1 << "80 02 01 2C" << "-/300";
    QTest::newRow("append hex") << 0 << 2 << "80 02 01 2C" << "-/12C";
    QTest::newRow("append string") << 0 << 3 << "80 01 07" << "-/Seven";
    QTest::newRow("append empty") << 0 << 1 << "80 00" << "-/";
    QTest::newRow("append dump") << 0 << 1 << "80 05 01 02 03 04 05" << "-/";
    QTest::newRow("replace dec") << 1 << 1 << "80 02 01 2C" << "300";
    QTest::newRow("replace string") << 1 << 3 << "80 01 07" << "Seven";
}

void TestAsn1::primitiveColumn()
{
    QFETCH(int, mode);
    QFETCH(int, format);
    QFETCH(QString, bytes);
    Fixture f;
    TPrimitive prim(&f.p, tag(2, 0, 0), 400, "v", "Value", format,
                    std::make_unique<StrCond>(StrCond::Equal, 7, "Seven", nullptr, 0), 6, mode);
    f.decode(&prim, bytes.toLatin1().constData());
    QTEST(QString(f.row.getColumn(6)), "column");
}

void TestAsn1::primitiveContainer()
{
    Fixture f;
    FieldSpec spec;
    spec.text = "F";
    spec.name = "F";
    spec.id = F;
    f.p.AddComponent(std::make_unique<Field>(&f.p, spec));
    auto k = std::make_unique<TContainer>(&f.p, "", K, false, false, 0, nullptr);
    k->addSubcomponent(F, nullptr);
    k->addSubcomponent(F, nullptr);
    f.p.AddComponent(std::move(k));
    TPrimitive prim(&f.p, tag(2, 0, 0), 400, K, "Cont", -1, 1);
    // The container reads no further than the contents: its second field finds no data.
    const int32_t end = f.decode(&prim, "80 01 07 AA");
    QCOMPARE(end, 24);
    QCOMPARE(f.full(), (QStringList{"     |tag code=0, prim, c_spec, length=1",
                                    "     " + label("Cont"),
                                    "      2 00000111 " + label("F") + " 7 Dec",
                                    "!Error: Message too short"}));
    QCOMPARE(f.tree.GetValueByPath(std::span<const int>(std::vector<int>{K, F})), 7);
}

void TestAsn1::constructorFrames_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<int>("endBit");
    QTest::addColumn<QStringList>("lines");

    const QString seqHead = "     |tag code=16, constr, uni, length=";
    const QString a5 = "       " + label("A") + " 5 Dec";
    const QString b7 = "       " + label("B") + " 7 Dec";
    const QString aHead = "       |tag code=0, prim, c_spec, length=1";
    const QString bHead = "       |tag code=1, prim, c_spec, length=1";

    QTest::newRow("plain") << "seq" << "30 06 80 01 05 81 01 07" << 64
        << QStringList{seqHead + "6", "     Seq", aHead, a5, bHead, b7};
    QTest::newRow("unexpected mandatory tag") << "seq" << "30 06 82 01 05 81 01 07" << 64
        << QStringList{seqHead + "6", "     Seq",
                       "!Unexpected component with tag <code 2 : c_spec : prim : loc 1>",
                       "!Component contents : 05 ", bHead, b7};
    QTest::newRow("end of contents") << "seq" << "30 80 00 00 81 01 07" << 32
        << QStringList{seqHead + "0", "     Seq", "        End of component"};
    QTest::newRow("indefinite with EOC") << "seq" << "30 80 80 01 05 81 01 07 00 00" << 80
        << QStringList{seqHead + "0", "     Seq", aHead, a5, bHead, b7,
                       "       |tag code=0, prim, uni, length=0"};
    QTest::newRow("definite leftovers") << "seq" << "30 09 80 01 05 81 01 07 83 01 09" << 88
        << QStringList{seqHead + "9", "     Seq", aHead, a5, bHead, b7,
                       "       |tag code=3, prim, c_spec, length=1", "!Error: Unexpected component",
                       "!Component contents : 09 "};
    QTest::newRow("data ends early") << "seq" << "30 08 80 01 05" << 40
        << QStringList{seqHead + "8", "!Error: Message too short!", "     Seq", aHead, a5,
                       "!Error: Mandatory component not present!"};
    QTest::newRow("mandatory missing at contents end") << "seq" << "30 03 80 01 05 81 01 07" << 40
        << QStringList{seqHead + "3", "     Seq", aHead, a5,
                       "!Error: Mandatory component not present!"};
    QTest::newRow("untagged element") << "untagged" << "30 06 84 01 05 81 01 07" << 64
        << QStringList{seqHead + "6", "     Seq", "       |tag code=4, prim, c_spec, length=1",
                       "       Component contents:05 "};
    QTest::newRow("sibling after a full inner constructor") << "nested"
        << "30 08 A0 03 80 01 05 81 01 07" << 80
        << QStringList{seqHead + "8", "     Outer", "       |tag code=0, constr, c_spec, length=3",
                       "       Inner", "         |tag code=0, prim, c_spec, length=1",
                       "         " + label("A") + " 5 Dec", bHead, b7};
    QTest::newRow("empty inner constructor and a sibling") << "empty" << "30 05 30 00 81 01 07"
        << 56
        << QStringList{seqHead + "5", "     Outer", "       |tag code=16, constr, uni, length=0",
                       "       Empty", bHead, b7};
    QTest::newRow("bad inner header") << "seq" << "30 04 80 85 01 02" << 48
        << QStringList{seqHead + "4", "     Seq", "       |tag code=0, prim, c_spec, length=0",
                       "!Error: Invalid BER header", "!Remainder : 80 85 01 02 "};
}

void TestAsn1::constructorFrames()
{
    QFETCH(QString, shape);
    QFETCH(QString, bytes);
    Fixture f;
    Constructor* top = nullptr;
    if (shape == "seq") {
        top = f.seq();
    } else if (shape == "untagged") {
        f.p.AddComponent(std::make_unique<TPrimitive>(&f.p, std::make_unique<TBerItem>(), Untagged,
                                                      "u", "U", 1, nullptr, -1, 1));
        top = f.constructor(Seq, tag(0, 1, 16), "Seq");
        top->addElement(Untagged, false);
        top->addElement(B, false);
    } else if (shape == "nested") {
        Constructor* inner = f.constructor(Inner, tag(2, 1, 0), "Inner");
        inner->addElement(A, false);
        inner->addElement(B, true);
        top = f.constructor(Outer, tag(0, 1, 16), "Outer");
        top->addElement(Inner, false);
        top->addElement(B, false);
    } else {
        Constructor* empty = f.constructor(Empty, tag(0, 1, 16), "Empty");
        empty->addElement(A, true);
        top = f.constructor(Outer, tag(0, 1, 16), "Outer");
        top->addElement(Empty, false);
        top->addElement(B, false);
    }
    f.p.context()->depth = 0;
    QTEST(int(f.decode(top, bytes.toLatin1().constData())), "endBit");
    QTEST(f.full(), "lines");
    QCOMPARE(f.p.context()->depth, 0);
    // The elements decode into a tree of their own.
    QCOMPARE(f.tree.count(), 0);
    QCOMPARE(f.level.isMarked(), f.full().join('\n').contains('!'));
}

void TestAsn1::constructorCondition()
{
    for (int a : {5, 4}) {
        Fixture f;
        Constructor* c = f.constructor(Seq, tag(0, 1, 16), "Seq");
        c->addElement(A, false);
        c->addElement(B, std::make_unique<TExpression>(
                             TExpression::Equal, std::make_unique<TComponentRef>(A, 0, false),
                             std::make_unique<TConstExpr>(5)));
        const QByteArray bytes = QByteArray("30 06 80 01 0") + QByteArray::number(a) + " 81 01 07";
        f.decode(c, bytes.constData());
        const QStringList lines = f.full();
        QCOMPARE(lines.contains("       " + label("B") + " 7 Dec"), a == 5);
        QCOMPARE(lines.contains("!Error: Unexpected component"), a != 5);
        QCOMPARE(f.tree.count(), 0);
    }
}

void TestAsn1::constructorContextRestored()
{
    Fixture f;
    Constructor* c = f.seq();
    TDecodeContext& ctx = *f.p.context();
    ctx = {};
    ctx.depth = 2;
    ctx.remaining = 77;
    ctx.startBit = 9;
    f.decode(c, "30 06 80 01 05 81 01 07");
    QCOMPARE(ctx.depth, 2);
    QCOMPARE(ctx.remaining, 77);
    QCOMPARE(ctx.startBit, 9);
    // A thrown description error restores it too.
    Fixture g;
    g.p.AddComponent(std::make_unique<enginetest::TestComponent>(&g.p, TComponent::SetClass, 500));
    Constructor* bad = g.constructor(Seq, tag(0, 1, 16), "Seq");
    bad->addElement(500, false);
    g.p.context()->depth = 1;
    QCOMPARE(thrown([&] { g.decode(bad, "30 03 80 01 05"); }),
             QString("Constructor::decode / Invalid class of component"));
    QCOMPARE(g.p.context()->depth, 1);
}

void TestAsn1::endOfParameterAfterPrimitive()
{
    for (bool more : {true, false}) {
        Fixture f;
        FieldSpec spec;
        spec.text = "F";
        spec.name = "F";
        spec.id = F;
        f.p.AddComponent(std::make_unique<Field>(&f.p, spec));
        auto k = std::make_unique<TContainer>(&f.p, "", K, false, false, 0, nullptr);
        k->addSubcomponent(F, TAttribute::withExpression(
                                  TAttribute::Optional,
                                  std::make_unique<TExpression>(TExpression::Equal,
                                                                std::make_unique<TEndOfParameter>(),
                                                                std::make_unique<TConstExpr>(0))));
        f.p.AddComponent(std::move(k));
        Constructor* c = f.constructor(Seq, tag(0, 1, 16), "Seq");
        c->addElement(A, false);
        c->addElement(K, false);
        // The field follows the primitive in the constructor's unit; then a sibling AA.
        f.decode(c, more ? "30 04 80 01 05 09 AA" : "30 03 80 01 05 AA");
        QCOMPARE(f.full().contains("       5 00001001 " + label("F") + " 9 Dec"), more);
    }
}

void TestAsn1::choice()
{
    Fixture f;
    FieldSpec spec;
    spec.text = "F";
    spec.name = "F";
    spec.id = F;
    f.p.AddComponent(std::make_unique<Field>(&f.p, spec));
    TChoice ch(&f.p, Choice);
    ch.addElement(A);
    ch.addElement(B);
    QCOMPARE(ch.getComponent(2, 1), f.p.getComponent(B));
    QCOMPARE(ch.getComponent(2, 0), f.p.getComponent(A));
    QCOMPARE(ch.getComponent(0, 1), nullptr);
    f.p.AddComponent(std::make_unique<TPrimitive>(&f.p, std::make_unique<TBerItem>(), Untagged, "u",
                                                  "U", 1, nullptr, -1, 1));
    ch.addElement(Untagged);
    QCOMPARE(ch.getComponent(0, 99), f.p.getComponent(Untagged));
    QCOMPARE(ch.getComponent(2, 1), f.p.getComponent(B));
    TChoice withField(&f.p, Choice + 100);
    withField.addElement(A);
    withField.addElement(F);
    QCOMPARE(withField.getComponent(2, 0), f.p.getComponent(A));
    QCOMPARE(thrown([&] { withField.getComponent(2, 5); }),
             QString("Choice::getComponent / Invalid class of component"));
    QCOMPARE(thrown([&] { ch.addElement(999); }),
             QString("Choice :: addElement / Component not found. DB line: 0"));
    TChoice full(&f.p, Choice + 101);
    for (int i = 0; i < TChoice::kMaxAlternatives; ++i)
        full.addElement(A);
    QCOMPARE(thrown([&] { full.addElement(A); }),
             QString("Codec internal error / CArray: AddElement : Array limits exceeded!"));
    int32_t pos = 0;
    QCOMPARE(ch.decode(nullptr, 0, &pos, nullptr, nullptr, nullptr), 1);
}

void TestAsn1::sequence_data()
{
    QTest::addColumn<bool>("ofChoice");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<int>("endBit");
    QTest::addColumn<QStringList>("lines");
    const QString aHead = "       |tag code=0, prim, c_spec, length=1";
    const QString bHead = "       |tag code=1, prim, c_spec, length=1";
    auto a = [](int v) { return "       " + label("A") + QString(" %1 Dec").arg(v); };
    const QString b7 = "       " + label("B") + " 7 Dec";
    const QString head = "     |tag code=16, constr, uni, length=";

    QTest::newRow("until a foreign tag") << false << "30 09 80 01 01 80 01 02 81 01 07" << 88
        << QStringList{head + "9", "     Seq", aHead, a(1), aHead, a(2), bHead, b7};
    QTest::newRow("until the unit end") << false << "30 06 80 01 01 80 01 02 80 01 03" << 64
        << QStringList{head + "6", "     Seq", aHead, a(1), aHead, a(2),
                       "!Error: Mandatory component not present!"};
    QTest::newRow("no item") << false << "30 03 82 01 05" << 40
        << QStringList{head + "3", "     Seq", "!TCAP-seq: Unexpected component",
                       "!Component contents : 05 ", "!Error: Mandatory component not present!"};
    QTest::newRow("of a choice") << true << "30 09 80 01 01 81 01 07 80 01 02" << 88
        << QStringList{head + "9", "     Seq", aHead, a(1), bHead, b7, aHead, a(2),
                       "!Error: Mandatory component not present!"};
}

void TestAsn1::sequence()
{
    QFETCH(bool, ofChoice);
    QFETCH(QString, bytes);
    Fixture f;
    if (ofChoice) {
        auto ch = std::make_unique<TChoice>(&f.p, Choice);
        ch->addElement(A);
        ch->addElement(B);
        f.p.AddComponent(std::move(ch));
    }
    f.p.AddComponent(std::make_unique<Sequence>(&f.p, SeqOfA, ofChoice ? Choice : A,
                                                std::make_unique<TValueRange>(1, 10)));
    Constructor* c = f.constructor(Seq, tag(0, 1, 16), "Seq");
    c->addElement(SeqOfA, false);
    c->addElement(B, false);
    QTEST(int(f.decode(c, bytes.toLatin1().constData())), "endBit");
    QTEST(f.full(), "lines");
}

void TestAsn1::messages_data()
{
    QTest::addColumn<bool>("map");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("lines");
    const QString beginLines = "     |tag code=2, constr, app_w, length=3";
    QTest::newRow("tcap begin") << false << "62 03 80 01 05" << 2 << "Begin"
        << QStringList{beginLines, "     Begin", "       |tag code=0, prim, c_spec, length=1",
                       "       " + label("A") + " 5 Dec"};
    QTest::newRow("tcap no text") << false << "64 00" << 4 << "-"
        << QStringList{"     |tag code=4, constr, app_w, length=0", "     "};
    QTest::newRow("map no text") << true << "64 00" << 4 << "Errorneous"
        << QStringList{"     |tag code=4, constr, app_w, length=0", "     "};
    QTest::newRow("tcap invalid type") << false << "67 02 01 02" << 7 << "-"
        << QStringList{"!TCAP: Invalid message type 7.", "!Remainder : 67 02 01 02 "};
    QTest::newRow("map invalid type") << true << "67 02 01 02" << 7 << "-"
        << QStringList{"!Invalid message type 7.", "!Remainder : 67 02 01 02 "};
    QTest::newRow("bad first header") << false << "62 85 01" << 2 << "-"
        << QStringList{"     |tag code=2, constr, app_w, length=0", "!Error: Invalid BER header",
                       "!Remainder : 62 85 01 "};
}

namespace {

// The message choice of Begin [APPLICATION 2] (A), End [APPLICATION 4] without text and
// Abort [APPLICATION 5], a DEC primitive.
void addMessageChoice(Fixture& f)
{
    Constructor* begin = f.constructor(Begin, tag(1, 1, 2), "Begin");
    begin->addElement(A, false);
    f.constructor(End, tag(1, 1, 4), "");
    f.p.AddComponent(std::make_unique<TPrimitive>(&f.p, tag(1, 0, 5), Abort, "abort", "Abort", 1,
                                                  nullptr, -1, 1));
    auto ch = std::make_unique<TChoice>(&f.p, MT);
    ch->addElement(Begin);
    ch->addElement(End);
    ch->addElement(Abort);
    f.p.AddComponent(std::move(ch));
}

} // namespace

void TestAsn1::messages()
{
    QFETCH(bool, map);
    QFETCH(QString, bytes);
    Fixture f;
    addMessageChoice(f);
    std::unique_ptr<TMessage> m;
    if (map)
        m = std::make_unique<TMAPMessage>(&f.p, MT);
    else
        m = std::make_unique<TCAPMessage>(&f.p, MT);
    f.frame = hex(bytes.toLatin1().constData());
    f.p.context()->depth = 3;
    int32_t pos = 0;
    QTEST(int(m->decode(f.frame.data(), int32_t(f.frame.size()), &pos, &f.level, &f.tree)),
          "result");
    QCOMPARE(pos, int32_t(f.frame.size()) * 8);
    QTEST(QString(f.row.getColumn(6)), "column");
    QTEST(f.full(), "lines");
    uint8_t buffer[8] = {};
    QCOMPARE(m->encode(buffer, 8, &f.tree), 1);
}

void TestAsn1::messageTrees()
{
    for (bool map : {false, true}) {
        Fixture f;
        addMessageChoice(f);
        std::unique_ptr<TMessage> m;
        if (map)
            m = std::make_unique<TMAPMessage>(&f.p, MT);
        else
            m = std::make_unique<TCAPMessage>(&f.p, MT);
        f.frame = hex("45 01 09");
        int32_t pos = 0;
        m->decode(f.frame.data(), int32_t(f.frame.size()), &pos, nullptr, &f.tree);
        QCOMPARE(f.tree.count(), map ? 0 : 1);
        QCOMPARE(pos, 24);
    }
}

void TestAsn1::buildErrors()
{
    Fixture f;
    addMessageChoice(f);
    QCOMPARE(thrown([&] { TCAPMessage(&f.p, 999); }),
             QString("TCAPMessage constructor / Required component not present!"));
    QCOMPARE(thrown([&] { TCAPMessage(&f.p, A); }),
             QString("TCAPMessage constructor / Invalid class of required component!"));
    QCOMPARE(thrown([&] { TMAPMessage(&f.p, 999); }),
             QString("TMAPMessage constructor / MType choice not present!"));
    QCOMPARE(thrown([&] { TMAPMessage(&f.p, A); }),
             QString("TMAPMessage constructor / Invalid class of required component!"));
    QCOMPARE(thrown([&] { TPrimitive(&f.p, tag(2, 0, 0), 400, 999, "x", -1, 1); }),
             QString("TPrimitive constructor / Required component not found. DB line 0"));
    QCOMPARE(thrown([&] { TPrimitive(&f.p, tag(2, 0, 0), 400, A, "x", -1, 1); }),
             QString("TPrimitive constructor / Invalid class of component. DB line 0"));
    Constructor c(&f.p, tag(0, 1, 16), 400, "c", "c");
    QCOMPARE(thrown([&] { c.addElement(999, false); }),
             QString("Constructor :: addElement / Component not found. DB line: 0"));
    for (int i = 0; i < Constructor::kMaxElements; ++i)
        QCOMPARE(c.addElement(A, true), i + 1);
    QCOMPARE(thrown([&] { c.addElement(A, true); }),
             QString("Codec internal error / CArray: AddElement : Array limits exceeded!"));
    QCOMPARE(thrown([&] { Sequence(&f.p, 401, 999, nullptr); }),
             QString("Sequence :: addElement / Component not found. DB line: 0"));
    reporter().setCurrentDbLine(42);
    QCOMPARE(thrown([&] { c.addElement(999, false); }),
             QString("Constructor :: addElement / Component not found. DB line: 42"));
    reporter().setCurrentDbLine(0);
}

void TestAsn1::copies()
{
    for (bool sourceFirst : {true, false}) {
        Fixture f;
        auto source = std::make_unique<TPrimitive>(
            &f.p, tag(2, 0, 0), 400, "v", "Value", 3,
            std::make_unique<StrCond>(StrCond::Equal, 7, "Seven", nullptr, 0), -1, 1);
        auto copy = std::make_unique<TPrimitive>(&f.p, tag(2, 0, 9), 401, *source);
        QCOMPARE(copy->expectedTag().tagNumber(), 9);
        QCOMPARE(copy->id(), 401);
        auto cs = std::make_unique<Constructor>(&f.p, tag(0, 1, 16), 402, "s", "S");
        cs->addElement(A, false);
        cs->addElement(B, std::make_unique<TExpression>(
                              TExpression::Equal, std::make_unique<TComponentRef>(A, 0, false),
                              std::make_unique<TConstExpr>(5)));
        auto cc = std::make_unique<Constructor>(&f.p, tag(2, 1, 3), 403, *cs);
        QCOMPARE(cc->elementCount(), 2);
        if (sourceFirst) {
            source.reset();
            cs.reset();
        } else {
            copy.reset();
            cc.reset();
        }
        TPrimitive* p = source ? source.get() : copy.get();
        Constructor* c = cs ? cs.get() : cc.get();
        f.decode(p, "80 01 07");
        QCOMPARE(f.full().last(), "     " + label("Value") + " Seven 7 Hex");
        Fixture g;
        g.decode(c, "A3 06 80 01 05 81 01 07");
        QCOMPARE(g.full().last(), "       " + label("B") + " 7 Dec");
    }
}

QTEST_APPLESS_MAIN(TestAsn1)
#include "tst_asn1.moc"
