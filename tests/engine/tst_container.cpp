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

std::unique_ptr<TExpression> k(int32_t v) { return std::make_unique<TConstExpr>(v); }

// Throws from its decode.
class Thrower : public TComponent {
public:
    Thrower(TProtocol* p, int id) : TComponent(p, FieldClass, id) {}
    int32_t decode(const uint8_t*, int32_t, int32_t*, LevelMessage*, CTree*,
                   const TAttribute*) override
    {
        throw TError(0, "Thrower", "boom");
    }
    int kind() const override { return 0; }
};

// A protocol to build fixtures in, with a level, a tree and an exact-size frame.
struct Fixture {
    TProtocol p{"FIX", 1, "FIX", nullptr, nullptr};
    TSummaryRow row;
    LevelMessage level{&row};
    CTree tree{&p};
    int32_t position = 0;
    int32_t result = 0;

    int field(const char* name, int32_t width, int format = Field::Dec)
    {
        const int id = p.addDeclaredName(name);
        FieldSpec s;
        s.format = format;
        s.width = width;
        s.text = name;
        s.name = name;
        s.id = id;
        p.AddComponent(std::make_unique<Field>(&p, s));
        return id;
    }
    template <class T, class... Args>
    T* add(const char* name, Args&&... args)
    {
        const int id = p.addDeclaredName(name);
        auto c = std::make_unique<T>(&p, id, std::forward<Args>(args)...);
        T* raw = c.get();
        p.AddComponent(std::move(c));
        return raw;
    }
    TContainer* container(const char* name, const char* text = "", bool heading = false,
                          int order = 0)
    {
        const int id = p.addDeclaredName(name);
        auto c = std::make_unique<TContainer>(&p, text, id, heading, true, order, nullptr);
        TContainer* raw = c.get();
        p.AddComponent(std::move(c));
        return raw;
    }
    void decode(TComponent* c, std::vector<uint8_t> frame, bool withLevel = true,
                bool withTree = true, int32_t start = 0)
    {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size() ? frame.size() : 1]);
        std::copy(frame.begin(), frame.end(), exact.get());
        position = start;
        p.context()->startBit = start;
        p.context()->remaining = int32_t(frame.size()) - start / 8;
        result = c->decode(exact.get(), int32_t(frame.size()), &position,
                           withLevel ? &level : nullptr, withTree ? &tree : nullptr, nullptr);
    }
    QStringList full() const { return toList(enginetest::levelLines(&level, 0)); }
    QStringList shortList() const { return toList(enginetest::levelLines(&level, 1)); }
    std::string dump() const { return enginetest::dumpTree(&tree); }
};

std::unique_ptr<TAttribute> attrs(std::initializer_list<TAttribute*> list)
{
    std::unique_ptr<TAttribute> head;
    for (TAttribute* a : list) {
        if (!head)
            head.reset(a);
        else
            head->append(std::unique_ptr<TAttribute>(a));
    }
    return head;
}

TAttribute* optional() { return TAttribute::withExpression(TAttribute::Optional, nullptr).release(); }
TAttribute* tagOf(int id, std::unique_ptr<TExpression> e = nullptr) { return TAttribute::tag(id, std::move(e)).release(); }
TAttribute* selector(int v) { return TAttribute::tag(-1, k(v)).release(); }
TAttribute* defaultSelector() { return TAttribute::tag(-1, nullptr).release(); }
TAttribute* lengthOf(int id) { return TAttribute::lengthIdent(id).release(); }
TAttribute* lengthIs(int v) { return TAttribute::withExpression(TAttribute::LengthExpr, k(v)).release(); }

} // namespace

class TstContainer : public QObject {
    Q_OBJECT

private slots:
    void optionalTagMismatch()
    {
        Fixture f;
        const int tag = f.field("Tag", 8);
        const int body = f.field("Body", 8);
        const int after = f.field("After", 8);
        TContainer* c = f.container("MAIN", "", false, 2);
        c->setIndent(3);
        c->addSubcomponent(body, attrs({optional(), tagOf(tag)}));
        c->addSubcomponent(after, nullptr);
        f.decode(c, {0x05, 0x06});
        // The indent adds to the depth while the parts decode.
        QCOMPARE(f.full(), QStringList({"         0 00000101 After......................... 5 Dec"}));
        QCOMPARE(f.dump(), std::string("MAIN=0{After=5}"));
        QCOMPARE(f.position, 8);
    }

    void requiredTagMismatch()
    {
        Fixture f;
        f.level.setTitle("FIX");
        const int tag = f.field("Tag", 8);
        const int body = f.field("Body", 8);
        const int after = f.field("After", 8);
        TContainer* c = f.container("MAIN", "", false, 2);
        c->setIndent(3);
        c->addSubcomponent(body, attrs({tagOf(tag)}));
        c->addSubcomponent(after, nullptr);
        f.p.context()->depth = 1;
        f.decode(c, {0x05, 0x06});
        QCOMPARE(f.result, 0);
        QCOMPARE(f.full(), QStringList({"FIX", "          0 00000101 Tag........................... 5 Dec",
                                        "!Unexpected Component"}));
        QCOMPARE(f.shortList(), QStringList({"FIX", "     ", "!Unexpected Component"}));
        QCOMPARE(f.dump(), std::string("MAIN=0{Tag=5}"));
        QCOMPARE(f.p.bitOrder(), 1);
        QCOMPARE(f.p.context()->depth, 1);
        QCOMPARE(f.position, 8);
    }

    void tagMatches()
    {
        Fixture f;
        const int tag = f.field("Tag", 8);
        const int body = f.field("Body", 8);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(body, attrs({optional(), tagOf(tag, k(5))}));
        f.decode(c, {0x05, 0x06});
        // One tag entry: the silent pre-check leaves none behind.
        QCOMPARE(f.dump(), std::string("MAIN=0{Tag=5,Body=6}"));
        QCOMPARE(f.full().size(), 2);
        // Without an expected value the part's own id is the tag.
        Fixture g;
        const int gtag = g.field("Tag", 16);
        const int gbody = g.field("Body", 8);
        TContainer* gc = g.container("MAIN");
        gc->addSubcomponent(gbody, attrs({tagOf(gtag)}));
        g.decode(gc, {uint8_t(gbody & 0xFF), uint8_t(gbody >> 8), 0x07});
        QCOMPARE(g.dump(), std::string("MAIN=0{Tag=" + std::to_string(gbody) + ",Body=7}"));
    }

    void requiredNotPresent()
    {
        Fixture f;
        const int tag = f.field("Tag", 8);
        const int body = f.field("Body", 8);
        const int skipped = f.field("Skipped", 8);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(skipped, attrs({optional(), tagOf(tag)}));
        c->addSubcomponent(body, attrs({tagOf(tag)}));
        f.decode(c, {});
        QCOMPARE(f.full(), QStringList({"!Required component not present"}));
        QCOMPARE(f.result, 0);
    }

    void wrongLength()
    {
        Fixture f;
        const int len = f.field("Len", 8);
        const int a = f.field("A", 8);
        const int b = f.field("B", 16);
        const int next = f.field("Next", 8);
        TContainer* inner = f.container("Inner");
        inner->addSubcomponent(a, nullptr);
        inner->addSubcomponent(b, nullptr);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(inner->id(), attrs({lengthOf(len)}));
        c->addSubcomponent(next, nullptr);
        f.decode(c, {0x04, 1, 2, 3, 0xEE, 0x09});
        QCOMPARE(f.full().at(3), QString("!Wrong Component Length 4:bytes 24:bits"));
        QCOMPARE(f.full().last(), QString("      5 00001001 Next.......................... 9 Dec"));
        QCOMPARE(f.position, 48);
    }

    void lengthEdges_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("position");
        QTest::newRow("negative") << -1 << "!Wrong Component Length -1:bytes 8:bits" << 8;
        QTest::newRow("past the data") << 9 << "!Wrong Component Length 9:bytes 8:bits" << 24;
        QTest::newRow("exact") << 1 << "" << 8;
    }
    void lengthEdges()
    {
        QFETCH(int, length);
        QFETCH(QString, line);
        QFETCH(int, position);
        Fixture f;
        const int a = f.field("A", 8);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(a, attrs({lengthIs(length)}));
        f.decode(c, {1, 2, 3});
        const QStringList lines = f.full();
        QCOMPARE(lines.size(), line.isEmpty() ? 1 : 2);
        if (!line.isEmpty())
            QCOMPARE(lines.last(), line);
        QCOMPARE(f.position, position);
        QCOMPARE(f.p.context()->remaining, 3);
    }

    void choiceSelection_data()
    {
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<bool>("withLevel");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("tagValue");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("marked");
        QTest::newRow("selector 1") << false << true << 4 << 1 << "C=0{Sel=1,One=2}" << 16 << false;
        QTest::newRow("default") << true << true << 4 << 7 << "C=0{Sel=7,Def=2}" << 16 << false;
        QTest::newRow("unknown") << false << true << 3 << 7 << "C=0{Sel=7}" << 24 << true;
        QTest::newRow("unknown no level") << false << false << 3 << 7 << "C=0{Sel=7}" << 24 << false;
        QTest::newRow("unknown unit unknown") << false << true << -1 << 7 << "C=0{Sel=7}" << 32 << true;
    }
    void choiceSelection()
    {
        QFETCH(bool, withDefault);
        QFETCH(bool, withLevel);
        QFETCH(int, remaining);
        QFETCH(int, tagValue);
        QFETCH(QString, tree);
        QFETCH(int, position);
        QFETCH(bool, marked);
        Fixture f;
        const int sel = f.field("Sel", 8);
        const int one = f.field("One", 8);
        const int def = f.field("Def", 8);
        tChoice* c = f.add<tChoice>("C", sel, "");
        c->addSubcomponent(one, attrs({selector(1)}));
        if (withDefault)
            c->addSubcomponent(def, attrs({defaultSelector()}));
        std::vector<uint8_t> frame = {uint8_t(tagValue), 2, 3, 4};
        std::unique_ptr<uint8_t[]> exact(new uint8_t[4]);
        std::copy(frame.begin(), frame.end(), exact.get());
        f.p.context()->startBit = 0;
        f.p.context()->remaining = remaining;
        int32_t pos = 0;
        c->decode(exact.get(), 4, &pos, withLevel ? &f.level : nullptr, &f.tree, nullptr);
        QCOMPARE(QString::fromStdString(f.dump()), tree);
        QCOMPARE(pos, position);
        QCOMPARE(f.level.isMarked(), marked);
        if (marked)
            QCOMPARE(f.full().last(), QString("!Unexpected component"));
        QCOMPARE(f.p.context()->remaining, remaining);
    }

    void headings()
    {
        Fixture f;
        const int a = f.field("A", 8);
        const int sel = f.field("Sel", 8);
        TContainer* c = f.container("MAIN", "Routing label", true);
        c->addSubcomponent(a, nullptr);
        f.decode(c, {1});
        QCOMPARE(f.full(), QStringList({"", "     -- Routing label",
                                        "      0 00000001 A............................. 1 Dec"}));
        Fixture g;
        const int ga = g.field("A", 8);
        const int gsel = g.field("Sel", 8);
        TSet* s = g.add<TSet>("S", gsel, "Routing label");
        s->setIndent(1);
        s->addSubcomponent(ga, attrs({selector(1)}));
        g.decode(s, {1, 5});
        QCOMPARE(g.full(), QStringList({"", "      -- Routing label",
                                        "       0 00000001 Sel........................... 1 Dec",
                                        "       1 00000101 A............................. 5 Dec"}));
        Fixture h;
        const int ha = h.field("A", 8);
        const int hsel = h.field("Sel", 8);
        tChoice* ch = h.add<tChoice>("C", hsel, "Choice text");
        ch->addSubcomponent(ha, attrs({selector(1)}));
        h.decode(ch, {1, 5});
        QCOMPARE(h.full().first(), QString("     -- Choice text"));
        QCOMPARE(h.full().size(), 3);
        (void)sel;
        // A container without the heading flag writes no heading.
        Fixture n;
        const int na = n.field("A", 8);
        TContainer* nc = n.container("MAIN", "Text", false);
        nc->addSubcomponent(na, nullptr);
        n.decode(nc, {1});
        QCOMPARE(n.full().size(), 1);
    }

    void setLoops_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("3 bits left, 8-bit tag") << 0;
        QTest::newRow("alternative consumes nothing") << 1;
        QTest::newRow("unknown tag without level") << 2;
        QTest::newRow("unknown tag with level") << 3;
    }
    void setLoops()
    {
        QFETCH(int, kind);
        Fixture f;
        const int tag = f.field("Tag", 8);
        const int a = f.field("A", 8);
        const int empty = f.p.addDeclaredName("Empty");
        f.p.AddComponent(std::make_unique<TContainer>(&f.p, "", empty, false, true, 0, nullptr));
        TSet* s = f.add<TSet>("S", tag, "");
        s->addSubcomponent(a, attrs({selector(1)}));
        s->addSubcomponent(empty, attrs({selector(0)}));
        std::unique_ptr<uint8_t[]> d(new uint8_t[3]{1, 7, 0});
        int32_t pos = 0;
        f.p.context()->startBit = 0;
        f.p.context()->remaining = -1;
        switch (kind) {
        case 0:
            pos = 21;
            s->decode(d.get(), 3, &pos, &f.level, &f.tree, nullptr);
            QCOMPARE(pos, 21);
            QCOMPARE(f.full(), QStringList({"!Error: Message too short"}));
            break;
        case 1:
            d[0] = 0;
            s->decode(d.get(), 3, &pos, &f.level, &f.tree, nullptr);
            QCOMPARE(pos, 24);
            break;
        case 2:
            d[0] = 9;
            d[1] = 9;
            d[2] = 9;
            s->decode(d.get(), 3, &pos, nullptr, &f.tree, nullptr);
            QCOMPARE(pos, 24);
            QCOMPARE(f.dump(), std::string("S=0{Tag=9,Tag=9,Tag=9}"));
            break;
        case 3:
            d[0] = 9;
            s->decode(d.get(), 3, &pos, &f.level, &f.tree, nullptr);
            QCOMPARE(pos, 24);
            QCOMPARE(f.full().last(), QString("!Unexpected component"));
            break;
        }
    }

    void setEnds()
    {
        // Unknown length: stops after an alternative carrying END.
        Fixture f;
        const int tag = f.field("Tag", 8);
        const int a = f.field("A", 8);
        const int b = f.field("B", 8);
        TSet* s = f.add<TSet>("S", tag, "");
        s->addSubcomponent(a, attrs({selector(1)}));
        s->addSubcomponent(b, attrs({selector(2), TAttribute::end().release()}));
        std::unique_ptr<uint8_t[]> d(new uint8_t[6]{1, 10, 2, 20, 1, 30});
        int32_t pos = 0;
        f.p.context()->remaining = -1;
        s->decode(d.get(), 6, &pos, nullptr, &f.tree, nullptr);
        QCOMPARE(pos, 32);
        QCOMPARE(f.dump(), std::string("S=0{Tag=1,A=10,Tag=2,B=20}"));
        // Known length: stops at the unit's end.
        CTree t2(&f.p);
        pos = 0;
        f.p.context()->startBit = 0;
        f.p.context()->remaining = 2;
        s->decode(d.get(), 6, &pos, nullptr, &t2, nullptr);
        QCOMPARE(pos, 16);
        QCOMPARE(enginetest::dumpTree(&t2), std::string("S=0{Tag=1,A=10}"));
    }

    void restoredAfterThrow()
    {
        Fixture f;
        const int boom = f.p.addDeclaredName("Boom");
        f.p.AddComponent(std::make_unique<Thrower>(&f.p, boom));
        const int len = f.field("Len", 8);
        TContainer* c = f.container("MAIN", "", false, 2);
        c->setIndent(4);
        c->addSubcomponent(boom, attrs({lengthOf(len)}));
        f.p.context()->depth = 2;
        QCOMPARE(thrown([&] { f.decode(c, {1, 2}); }), QString("Thrower / boom"));
        QCOMPARE(f.p.bitOrder(), 1);
        QCOMPARE(f.p.context()->depth, 2);
        QCOMPARE(f.p.context()->remaining, 2);
        QCOMPARE(f.p.context()->startBit, 0);
        TSet* s = f.add<TSet>("S", boom, "");
        s->setIndent(3);
        QCOMPARE(thrown([&] { f.decode(s, {1, 2}); }), QString("Thrower / boom"));
        QCOMPARE(f.p.context()->depth, 2);
        tChoice* ch = f.add<tChoice>("C", boom, "");
        ch->setIndent(3);
        QCOMPARE(thrown([&] { f.decode(ch, {1, 2}); }), QString("Thrower / boom"));
        QCOMPARE(f.p.context()->depth, 2);
    }

    void nullTree()
    {
        Fixture f;
        const int a = f.field("A", 8);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(a, nullptr);
        f.decode(c, {3}, true, false);
        QCOMPARE(f.position, 8);
        QCOMPARE(f.full().size(), 1);
        QCOMPARE(f.tree.count(), 0);
    }

    void newLevel()
    {
        Fixture f;
        f.level.setTitle("FIX");
        const int a = f.field("A", 8);
        const int b = f.field("B", 8);
        const int c2 = f.field("C", 8);
        TContainer* inner = f.container("Inner");
        inner->addSubcomponent(b, nullptr);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(a, nullptr);
        c->addSubcomponent(inner->id(), attrs({TAttribute::newLevel("UPPER").release()}));
        c->addSubcomponent(c2, nullptr);
        f.decode(c, {1, 2, 3});
        QCOMPARE(f.full(), QStringList({"FIX", "      0 00000001 A............................. 1 Dec"}));
        LevelMessage* next = f.level.next();
        QVERIFY(next);
        QCOMPARE(QString(next->title()), QString("UPPER"));
        QCOMPARE(toList(enginetest::levelLines(next, 0)),
                 QStringList({"UPPER", "      1 00000010 B............................. 2 Dec",
                              "      2 00000011 C............................. 3 Dec"}));
    }

    void tableString()
    {
        Fixture f;
        const int a = f.field("A", 8);
        const int b = f.field("B", 8);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(a, TAttribute::tableString(ColumnItem{3, 1, 2, "x"}));
        c->addSubcomponent(b, TAttribute::tableString(ColumnItem{3, 0, 1, "/"}));
        f.decode(c, {0xAB, 7});
        QCOMPARE(QString(f.row.getColumn(3)), QString("xAB Hex/7"));
    }

    void partLimit()
    {
        Fixture f;
        TContainer* c = f.container("MAIN");
        tChoice* ch = f.add<tChoice>("C", 0, "");
        TSet* s = f.add<TSet>("S", 0, "");
        for (int i = 0; i < 256; ++i) {
            c->addSubcomponent(i, nullptr);
            ch->addSubcomponent(i, nullptr);
            s->addSubcomponent(i, nullptr);
        }
        QCOMPARE(thrown([&] { c->addSubcomponent(1, nullptr); }),
                 QString("Add subcomponent / Container : In 0 line of DB subcomponents number exceeded"));
        QCOMPARE(thrown([&] { ch->addSubcomponent(1, nullptr); }),
                 QString("Add subcomponent / tChoice : In 0 line of DB subcomponents number exceeded"));
        QCOMPARE(thrown([&] { s->addSubcomponent(1, nullptr); }),
                 QString("Add subcomponent / tChoice : In 0 line of DB subcomponents number exceeded"));
    }

    void missingComponents()
    {
        Fixture f;
        const int a = f.field("A", 8);
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(a, attrs({tagOf(1500)}));
        QCOMPARE(thrown([&] { f.decode(c, {1}); }),
                 QString("Codec internal error / TContainer :: encode - can not find tag"));
        // Decode names a missing tag or length component with the same texts as encode.
        TContainer* lc = f.container("E");
        lc->addSubcomponent(a, attrs({lengthOf(1500)}));
        QCOMPARE(thrown([&] { f.decode(lc, {1}); }),
                 QString("Codec internal error / TContainer :: encode - can not find length"));
        tChoice* dc = f.add<tChoice>("DC", 1500, "");
        QCOMPARE(thrown([&] { f.decode(dc, {1}); }),
                 QString("Codec internal error / TChoice :: encode - can not find tag"));
        TSet* ds = f.add<TSet>("DS", 1500, "");
        QCOMPARE(thrown([&] { f.decode(ds, {1}); }),
                 QString("Codec internal error / TSet :: encode - can not find tag"));
        uint8_t out[4];
        int32_t pos = 0;
        CTree t(&f.p);
        QCOMPARE(thrown([&] { c->encode(out, 4, &pos, &t, -1); }),
                 QString("Codec internal error / TContainer :: encode - can not find tag"));
        TContainer* d = f.container("D");
        d->addSubcomponent(a, attrs({lengthOf(1500)}));
        QCOMPARE(thrown([&] { d->encode(out, 4, &pos, &t, -1); }),
                 QString("Codec internal error / TContainer :: encode - can not find length"));
        tChoice* ch = f.add<tChoice>("C", 1500, "");
        ch->addSubcomponent(a, attrs({selector(1)}));
        CTree t2(&f.p);
        const int e = t2.AddComponent(ch, 0);
        t2.CreateBranchByTreeId(e)->AddComponent(a, 1);
        QCOMPARE(thrown([&] { ch->encode(out, 4, &pos, &t2, e); }),
                 QString("Codec internal error / TChoice :: encode - can not find tag"));
        TSet* s = f.add<TSet>("S", 1500, "");
        s->addSubcomponent(a, attrs({selector(1)}));
        QCOMPARE(thrown([&] { s->encode(out, 4, &pos, &t, -1); }),
                 QString("Codec internal error / TSet :: encode - can not find tag"));
        const int tag = f.field("Tag", 8);
        TSet* s2 = f.add<TSet>("S2", tag, "");
        s2->addSubcomponent(a, attrs({selector(1), lengthOf(1500)}));
        QCOMPARE(thrown([&] { s2->encode(out, 4, &pos, &t, -1); }),
                 QString("Codec internal error / TSet :: encode - can not find length"));
    }

    void valueAndEndFlag()
    {
        Fixture f;
        const int len = f.field("Len", 8);
        const int a = f.field("A", 8);
        const int b = f.field("B", 8);
        const int after = f.field("After", 8);
        // The inner container's value is A + 1; B is read only while its unit has octets.
        const int innerId = f.p.addDeclaredName("Inner");
        auto inner = std::make_unique<TContainer>(
            &f.p, "", innerId, false, true, 0,
            std::make_unique<TExpression>(TExpression::Add,
                                          std::make_unique<TComponentRef>(a, 0, false), k(1)));
        inner->addSubcomponent(a, nullptr);
        inner->addSubcomponent(b, attrs({TAttribute::withExpression(
            TAttribute::Optional,
            std::make_unique<TExpression>(TExpression::Not, std::make_unique<TEndOfParameter>(),
                                          nullptr)).release()}));
        f.p.AddComponent(std::move(inner));
        TContainer* c = f.container("MAIN");
        c->addSubcomponent(innerId, attrs({lengthOf(len)}));
        c->addSubcomponent(after, nullptr);
        f.decode(c, {1, 0x20, 0x30});
        QCOMPARE(f.dump(), std::string("MAIN=0{Len=1,Inner=33{A=32},After=48}"));
        CTree two(&f.p);
        int32_t pos = 0;
        const uint8_t d[] = {2, 0x20, 0x21, 0x30};
        c->decode(d, 4, &pos, nullptr, &two, nullptr);
        QCOMPARE(enginetest::dumpTree(&two), std::string("MAIN=0{Len=2,Inner=33{A=32,B=33},After=48}"));
    }

    void paths()
    {
        auto b = enginetest::makeBitProtocol(1);
        const auto frame = enginetest::canonicalFrames()[0];
        TSummaryRow row;
        LevelMessage level(&row);
        CTree tree(b.protocol.get());
        int32_t pos = 0;
        b.protocol->decodeMessage(frame.data(), int32_t(frame.size()), &level, &tree, &pos, nullptr);
        QCOMPARE(tree.GetValueByPath("MAIN.Param.PVal"), 0x1234);
        QCOMPARE(tree.GetValueByPath("MAIN.Choice.Alt0"), 5);
        QCOMPARE(tree.GetValueByPath("MAIN.Set.SetB"), 0xABCD);
        QCOMPARE(tree.GetCountByPath("MAIN.Digits"), 2);
        QCOMPARE(QString(row.getColumn(6)), QString("1"));
        QCOMPARE(QString(row.getColumn(5)), QString("547"));
        QVERIFY(!level.isMarked());
    }
};

QTEST_APPLESS_MAIN(TstContainer)
#include "tst_container.moc"
