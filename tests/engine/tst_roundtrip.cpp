#include "attribute.h"
#include "bitchoice.h"
#include "bitset.h"
#include "container.h"
#include "error.h"
#include "field.h"
#include "listing.h"
#include "protocol.h"
#include "support/bitproto.h"
#include "support/leveldump.h"
#include "support/treedump.h"
#include "tree.h"
#include "support/qtcheck.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace engine;

namespace {

struct Decoded {
    TSummaryRow row;
    LevelMessage level{&row};
    std::unique_ptr<CTree> tree;
    std::vector<std::string> full, hex;
    std::string dump;
    int32_t end = 0;
};

std::unique_ptr<Decoded> decode(TProtocol& p, const std::vector<uint8_t>& frame)
{
    auto d = std::make_unique<Decoded>();
    d->tree = std::make_unique<CTree>(&p);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
    std::copy(frame.begin(), frame.end(), exact.get());
    p.decodeMessage(exact.get(), int32_t(frame.size()), &d->level, d->tree.get(), &d->end, nullptr);
    d->full = enginetest::levelLines(&d->level, 0);
    d->hex = enginetest::levelLines(&d->level, 2);
    d->dump = enginetest::dumpTree(d->tree.get());
    return d;
}

int field(TProtocol& p, const char* name, int32_t width)
{
    const int id = p.addDeclaredName(name);
    FieldSpec s;
    s.width = width;
    s.text = name;
    s.name = name;
    s.id = id;
    p.AddComponent(std::make_unique<Field>(&p, s));
    return id;
}

} // namespace

class TstRoundtrip : public QObject {
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("frame");
        const auto frames = enginetest::canonicalFrames();
        for (int order : {1, 2}) {
            for (int i = 0; i < int(frames.size()); ++i)
                QTest::newRow(qPrintable(QString("%1 frame %2").arg(order == 1 ? "lsb" : "msb").arg(i)))
                    << order << i;
        }
    }
    void frames()
    {
        QFETCH(int, order);
        QFETCH(int, frame);
        auto b = enginetest::makeBitProtocol(order);
        const auto octets = enginetest::canonicalFrames()[std::size_t(frame)];
        auto first = decode(*b.protocol, octets);
        QVERIFY(!first->level.isMarked());
        QCOMPARE(first->end, int32_t(octets.size()) * 8);

        std::vector<uint8_t> buffer(octets.size());
        const int32_t n = b.protocol->encodeMessage(buffer.data(), int32_t(buffer.size()), 0,
                                                    first->tree.get(), 0);
        QCOMPARE(n, int32_t(octets.size()));
        QCOMPARE(buffer, octets);
        QCOMPARE(b.protocol->bitOrder(), order);

        auto second = decode(*b.protocol, buffer);
        QCOMPARE(second->full, first->full);
        QCOMPARE(second->hex, first->hex);
        QCOMPARE(second->dump, first->dump);
    }

    void listing()
    {
        auto b = enginetest::makeBitProtocol(1);
        auto d = decode(*b.protocol, enginetest::canonicalFrames()[0]);
        const std::vector<std::string> expected = {
            "BITLSB",
            "      0 00000001 MType......................... Setup",
            "      1 ***b12** CIC........................... 547 Dec",
            "        0010.... Count......................... 2 Dec",
            "      3 ....0011 Digits........................ 34",
            "      4 00001010 ParTag........................ 10 Dec",
            "      5 00000010 ParLen........................ 2 Dec",
            "",
            "     -- Parameter",
            "      6 ***b16** PVal.......................... 1234 Hex",
            "      8 00000000 Sel........................... 0 Dec",
            "      9 00000101 Alt0.......................... 5 Dec",
            "     10 00000001 SetTag........................ 1 Dec",
            "     11 00000001 SetLen........................ 1 Dec",
            "     12 00000111 SetA.......................... 7 Dec",
            "     13 00000010 SetTag........................ 2 Dec",
            "     14 00000010 SetLen........................ 2 Dec",
            "     15 ***b16** SetB.......................... ABCD Hex",
        };
        for (std::size_t i = 0; i < d->full.size() && i < expected.size(); ++i)
            QCOMPARE(QString::fromStdString(d->full[i]), QString::fromStdString(expected[i]));
        QCOMPARE(d->full, expected);
        QCOMPARE(d->hex, (std::vector<std::string>{"BITLSB", "   01 23 22 43 0A 02 34 12 00 05 01 01 07 02 02 CD AB "}));
    }

    void multipleEncodesEveryEntry()
    {
        auto b = enginetest::makeBitProtocol(2);
        CTree tree(b.protocol.get());
        CTree* main = tree.CreateBranchByTreeId(tree.AddComponent(b.main, 0));
        main->AddComponent(b.mtype, 1);
        main->AddComponent(b.cic, 0);
        main->AddComponent(b.count, 2);
        for (uint32_t v : {3, 4, 5, 6})
            main->AddComponent(b.digits, v);
        CTree* choice = main->CreateBranchByTreeId(main->AddComponent(b.choice, 0));
        choice->AddComponent(b.alt0, 9);
        std::vector<uint8_t> buffer(16);
        QCOMPARE(b.protocol->encodeMessage(buffer.data(), 16, 0, &tree, 0), 7);
        QCOMPARE(readBitsMsb(buffer.data(), 16, 24, 16), 0x3456u);
        // Selector 0 encodes 0; the choice's alternative follows.
        QCOMPARE(int(buffer[5]), 0);
        QCOMPARE(int(buffer[6]), 9);
    }

    void alignment()
    {
        TProtocol p("P", 1, "P", nullptr, nullptr);
        const int nib = field(p, "Nib", 4);
        const int len = field(p, "Len", 8);
        const int a = field(p, "A", 8);
        const int tag = field(p, "Tag", 8);
        const int mainId = p.addDeclaredName("MAIN");
        auto m = std::make_unique<TContainer>(&p, "", mainId, false, true, 0, nullptr);
        m->addSubcomponent(nib, nullptr);
        m->addSubcomponent(a, TAttribute::lengthIdent(len));
        TContainer* main = m.get();
        p.AddComponent(std::move(m));
        CTree tree(&p);
        CTree* branch = tree.CreateBranchByTreeId(tree.AddComponent(mainId, 0));
        branch->AddComponent(nib, 1);
        branch->AddComponent(a, 2);
        std::vector<uint8_t> buffer(8);
        QCOMPARE(thrown([&] { p.encodeMessage(buffer.data(), 8, 0, &tree, 0); }),
                 QString("Codec internal error / TContainer :: encode components with length "
                         "attribute must be byte-alligned"));
        const int setId = p.addDeclaredName("S");
        auto s = std::make_unique<TSet>(&p, setId, tag, "");
        auto sa = TAttribute::tag(-1, std::make_unique<TConstExpr>(1));
        sa->append(TAttribute::lengthIdent(nib));
        s->addSubcomponent(a, std::move(sa));
        TSet* set = s.get();
        p.AddComponent(std::move(s));
        CTree t2(&p);
        int32_t pos = 0;
        QCOMPARE(thrown([&] { set->encode(buffer.data(), 8, &pos, &t2, -1); }),
                 QString("Codec internal error / TSETr :: encode components with length "
                         "attribute must be byte-alligned"));
        // No room for the copied part.
        CTree t3(&p);
        CTree* b3 = t3.CreateBranchByTreeId(t3.AddComponent(mainId, 0));
        b3->AddComponent(nib, 1);
        b3->AddComponent(a, 2);
        auto even = std::make_unique<TContainer>(&p, "", p.addDeclaredName("E"), false, true, 0, nullptr);
        even->addSubcomponent(len, nullptr);
        even->addSubcomponent(a, TAttribute::lengthIdent(len));
        pos = 0;
        CTree t4(&p);
        QCOMPARE(thrown([&] { even->encode(buffer.data(), 2, &pos, &t4, -1); }),
                 QString("Encoder internal error / Encoding:Out of stream space"));
        (void)main;
    }

    void encodeAttributes()
    {
        TProtocol p("P", 1, "P", nullptr, nullptr);
        const int a = field(p, "A", 8);
        const int b = field(p, "B", 8);
        const int c = field(p, "C", 8);
        const int d = field(p, "D", 8);
        const int e = field(p, "E", 8);
        const int mainId = p.addDeclaredName("MAIN");
        auto m = std::make_unique<TContainer>(&p, "", mainId, false, true, 0, nullptr);
        m->addSubcomponent(a, TAttribute::withExpression(TAttribute::DefaultValue,
                                                         std::make_unique<TConstExpr>(5)));
        m->addSubcomponent(b, TAttribute::withExpression(TAttribute::EncodeValue,
                                                         std::make_unique<TConstExpr>(7)));
        m->addSubcomponent(c, TAttribute::withExpression(TAttribute::EncodeOptional, nullptr));
        m->addSubcomponent(d, TAttribute::withExpression(TAttribute::EncodeOptional,
                                                         std::make_unique<TConstExpr>(0)));
        m->addSubcomponent(e, TAttribute::withExpression(TAttribute::Optional, nullptr));
        p.AddComponent(std::move(m));
        CTree tree(&p);
        CTree* branch = tree.CreateBranchByTreeId(tree.AddComponent(mainId, 0));
        branch->AddComponent(b, 1);
        branch->AddComponent(d, 9);
        std::vector<uint8_t> buffer(8);
        QCOMPARE(p.encodeMessage(buffer.data(), 8, 0, &tree, 0), 2);
        QCOMPARE(int(buffer[0]), 5);
        QCOMPARE(int(buffer[1]), 7);
        QCOMPARE(enginetest::dumpTree(&tree), std::string("MAIN=0{B=7,D=9,A=5}"));
        // Choices and sets with nothing to encode write nothing.
        auto b2 = enginetest::makeBitProtocol(1);
        CTree empty(b2.protocol.get());
        int32_t pos = 0;
        b2.protocol->getComponent(b2.choice)->encode(buffer.data(), 8, &pos, &empty, -1);
        b2.protocol->getComponent(b2.set)->encode(buffer.data(), 8, &pos, &empty, -1);
        QCOMPARE(pos, 0);
        QCOMPARE(enginetest::dumpTree(&empty), std::string("Choice=0{},Set=0{}"));
    }

    void bitOrderAfterEncode()
    {
        TProtocol p("P", 1, "P", nullptr, nullptr);
        const int w = field(p, "W", 12);
        const int inner = p.addDeclaredName("Inner");
        auto c = std::make_unique<TContainer>(&p, "", inner, false, true, 2, nullptr);
        c->addSubcomponent(w, nullptr);
        TContainer* raw = c.get();
        p.AddComponent(std::move(c));
        CTree tree(&p);
        CTree* b = tree.CreateBranchByTreeId(tree.AddComponent(inner, 0));
        b->AddComponent(w, 0xABC);
        std::vector<uint8_t> buffer(2);
        int32_t pos = 0;
        raw->encode(buffer.data(), 2, &pos, &tree, 0);
        QCOMPARE(p.bitOrder(), 1);
        QCOMPARE(readBitsMsb(buffer.data(), 2, 0, 12), 0xABCu);
        // A decode after it reads in the protocol's order again.
        const uint8_t d[] = {0x34, 0x12};
        QCOMPARE(p.readBits(d, 2, 0, 16), 0x1234u);
    }
};

QTEST_APPLESS_MAIN(TstRoundtrip)
#include "tst_roundtrip.moc"
