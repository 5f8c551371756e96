#include "error.h"
#include "field.h"
#include "listing.h"
#include "message.h"
#include "protocol.h"
#include "signal.h"
#include "strcond.h"
#include "support/leveldump.h"
#include "support/testcomponent.h"
#include "support/treedump.h"
#include "tree.h"
#include "support/qtcheck.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace engine;

namespace {

QString thrownWithCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TError& e) {
        return QString("%1 / %2 (%3)").arg(e.where(), e.what()).arg(e.code());
    }
    return QString();
}

QString hexLine(int from, int to)
{
    QString s;
    for (int i = from; i < to; ++i)
        s += QString("%1 ").arg(i, 2, 16, QChar('0')).toUpper();
    return s;
}

std::unique_ptr<uint8_t[]> counting(int n)
{
    auto d = std::make_unique<uint8_t[]>(std::size_t(n));
    for (int i = 0; i < n; ++i)
        d[std::size_t(i)] = uint8_t(i);
    return d;
}

// Records the context it sees and consumes 8 bits.
class Probe : public TComponent {
public:
    Probe(TProtocol* p, int id) : TComponent(p, FieldClass, id) {}
    int32_t decode(const uint8_t*, int32_t, int32_t* pos, LevelMessage*, CTree* tree,
                   const TAttribute* attributes) override
    {
        seen = *protocol()->context();
        sawAttributes = attributes != nullptr;
        if (tree)
            tree->AddComponent(this, 77);
        *pos += 8;
        return 55;
    }
    int32_t encode(uint8_t* buffer, int32_t size, int32_t* pos, CTree* tree, int32_t index) override
    {
        protocol()->writeBits(buffer, size, *pos, 8, uint32_t(tree->GetValueOfComponentByTreeId(index)));
        *pos += 8;
        return 1;
    }
    int kind() const override { return 0; }
    TDecodeContext seen;
    bool sawAttributes = true;
};

struct Proto {
    TProtocol p{"PROTO", 3, "LAYER", nullptr, nullptr};
    Probe* main = nullptr;
    explicit Proto(bool withMain = true, bool withComponent = true)
    {
        if (!withMain)
            return;
        const int id = p.addDeclaredName("MAIN");
        if (withComponent) {
            auto m = std::make_unique<Probe>(&p, id);
            main = m.get();
            p.AddComponent(std::move(m));
        }
    }
};

std::unique_ptr<TExpression> k(int32_t v) { return std::make_unique<TConstExpr>(v); }

} // namespace

class TstProtocol : public QObject {
    Q_OBJECT

private slots:
    void hexDump_data()
    {
        QTest::addColumn<int>("octets");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("end");
        const QString five(5, ' ');
        QTest::newRow("25") << 25 << 0 << -1 << QString() << QStringList({five + hexLine(0, 21), five + hexLine(21, 25)}) << 200;
        QTest::newRow("21") << 21 << 0 << -1 << QString() << QStringList({five + hexLine(0, 21)}) << 168;
        QTest::newRow("23 three") << 23 << 0 << 23 << "   " << QStringList({"   " + hexLine(0, 22), "   16 "}) << 184;
        QTest::newRow("bit 13") << 4 << 13 << 2 << QString() << QStringList({five + "01 02 "}) << 24;
        QTest::newRow("cut") << 4 << 16 << 9 << QString() << QStringList({five + "02 03 "}) << 32;
        QTest::newRow("zero") << 4 << 8 << 0 << QString() << QStringList() << 8;
        QTest::newRow("at end") << 4 << 32 << -1 << QString() << QStringList() << 32;
        QTest::newRow("42 five") << 42 << 0 << -1 << QString() << QStringList({five + hexLine(0, 21), five + hexLine(21, 42)}) << 336;
    }
    void hexDump()
    {
        QFETCH(int, octets);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, prefix);
        QFETCH(QStringList, lines);
        QFETCH(int, end);
        Proto pr;
        TSummaryRow row;
        LevelMessage level(&row);
        auto d = counting(octets);
        int32_t pos = start;
        const QByteArray pre = prefix.toUtf8();
        pr.p.addAsHex(d.get(), octets, &pos, count, &level, 2, prefix.isNull() ? nullptr : pre.constData(), 0);
        const QStringList got = toList(enginetest::levelLines(&level, 2));
        QCOMPARE(got, lines);
        QCOMPARE(pos, end);
        if (octets == 25) {
            QCOMPARE(got[0].size(), 68);
            QCOMPARE(got[1].size(), 17);
        }
    }

    void hexDumpPrefixes()
    {
        Proto pr;
        TSummaryRow row;
        LevelMessage level(&row);
        const uint8_t d[] = {0xAD, 0xBE, 0xEF};
        int32_t pos = 0;
        pr.p.addAsHex(d, 3, &pos, -1, &level, 3, "Remainder:", 1);
        QCOMPARE(toList(enginetest::levelLines(&level, 0)), QStringList({"!Remainder:AD BE EF "}));
        QCOMPARE(toList(enginetest::levelLines(&level, 1)), QStringList({"!Remainder:AD BE EF "}));
        // The default prefix follows the depth.
        pr.p.context()->depth = 1;
        pos = 0;
        pr.p.addAsHex(d, 3, &pos, 1, &level, 0, nullptr, 0);
        QCOMPARE(toList(enginetest::levelLines(&level, 0)).last(), QString("       AD "));
        const std::string longPrefix(78, 'x');
        pos = 0;
        QCOMPARE(thrownWithCode([&] { pr.p.addAsHex(d, 3, &pos, -1, &level, 0, longPrefix.c_str(), 0); }),
                 QString("C7 PDD -> addAsHex / Remark message too long (2)"));
        const std::string fits(77, 'x');
        pr.p.addAsHex(d, 3, &pos, 1, &level, 0, fits.c_str(), 0);
        QCOMPARE(toList(enginetest::levelLines(&level, 0)).last(), QString::fromStdString(fits) + "AD ");
        // Without a level the position still advances.
        pos = 3;
        pr.p.addAsHex(d, 3, &pos, 2, nullptr, 0, nullptr, 0);
        QCOMPARE(pos, 16);
    }

    void decodeErrors()
    {
        const uint8_t d[] = {1, 2};
        Proto none(false);
        QCOMPARE(thrownWithCode([&] { none.p.decodeMessage(d, 2, nullptr, nullptr, nullptr, nullptr); }),
                 QString("TProtocol :: decodeMessage / MAIN component ID not found (0)"));
        Proto empty(true, false);
        QCOMPARE(thrownWithCode([&] { empty.p.decodeMessage(d, 2, nullptr, nullptr, nullptr, nullptr); }),
                 QString("TProtocol :: decodeMessage / MAIN component not found (0)"));
        uint8_t out[4];
        CTree t(&empty.p);
        QCOMPARE(thrownWithCode([&] { empty.p.encodeMessage(out, 4, 0, &t, 0); }),
                 QString("TProtocol :: encodeMessage / MAIN component not found (0)"));
        Proto pr;
        CTree t2(&pr.p);
        QCOMPARE(thrownWithCode([&] { pr.p.encodeMessage(out, 4, 0, &t2, 0); }),
                 QString("TProtocol :: encodeMessage / MAIN component value not found in Component Tree (0)"));
    }

    void decode()
    {
        Proto pr;
        TSummaryRow row;
        LevelMessage level(&row);
        CTree tree(&pr.p);
        const uint8_t d[] = {0x11, 0x22, 0x33, 0x44};
        int32_t pos = 8;
        std::string remark = "before";
        QCOMPARE(pr.p.decodeMessage(d, 4, &level, &tree, &pos, &remark), 55);
        QCOMPARE(pos, 16);
        QCOMPARE(pr.main->seen.startBit, 8);
        QCOMPARE(pr.main->seen.remaining, 3);
        QVERIFY(!pr.main->sawAttributes);
        QCOMPARE(QString(level.title()), QString("PROTO"));
        QCOMPARE(toList(enginetest::levelLines(&level, 2)), QStringList({"PROTO", "   22 "}));
        QCOMPARE(remark, std::string("before"));
        QCOMPARE(enginetest::dumpTree(&tree), std::string("MAIN=77"));
        // Encoding the tree gives the octets up to the final position.
        uint8_t out[4] = {0, 0, 0, 0};
        QCOMPARE(pr.p.encodeMessage(out, 4, 0, &tree, 8), 2);
        QCOMPARE(int(out[1]), 77);
        // Without a position the decode starts at bit 0.
        QCOMPARE(pr.p.decodeMessage(d, 4, nullptr, nullptr, nullptr, nullptr), 55);
        QCOMPARE(pr.main->seen.remaining, 4);
    }

    void outputItems()
    {
        Proto pr;
        auto item = [](const char* name, std::unique_ptr<TExpression> cond, int32_t value,
                       std::unique_ptr<StrCond> table) {
            auto i = std::make_unique<OutputItem>();
            i->name = name;
            i->condition = std::move(cond);
            i->value = std::make_unique<TConstExpr>(value);
            i->ownedTable = std::move(table);
            return i;
        };
        pr.p.addOutputItem(item("plain", nullptr, -5, nullptr));
        pr.p.addOutputItem(item("off", k(0), 1, nullptr));
        pr.p.addOutputItem(item("named", k(1), 2, std::make_unique<StrCond>(StrCond::Equal, 2, "two", nullptr, 0)));
        pr.p.addOutputItem(item("missing", nullptr, 3, std::make_unique<StrCond>(StrCond::Equal, 2, "two", nullptr, 0)));
        StrCond borrowed(StrCond::Any, 0, "any", nullptr, 0);
        auto b = item("borrowed", nullptr, 9, nullptr);
        b->borrowedTable = &borrowed;
        pr.p.addOutputItem(std::move(b));
        const uint8_t d[] = {1};
        std::string remark;
        pr.p.decodeMessage(d, 1, nullptr, nullptr, nullptr, &remark);
        const std::string expected =
            "\n\nLAYER:plain:-5:\"\"\nLAYER:named:2:\"two\"\nLAYER:missing:3:\"\"\nLAYER:borrowed:9:\"any\"";
        QCOMPARE(remark, expected);
        QCOMPARE(pr.p.remark(), expected);
        // Every decode starts a new remark.
        std::string again;
        pr.p.decodeMessage(d, 1, nullptr, nullptr, nullptr, &again);
        QCOMPARE(again, expected);
        pr.p.clearOutputItems();
        std::string quiet = "x";
        pr.p.decodeMessage(d, 1, nullptr, nullptr, nullptr, &quiet);
        QCOMPARE(quiet, std::string("x"));
        QCOMPARE(pr.p.remark(), std::string());
    }

    void remarks()
    {
        Proto pr;
        pr.p.addRemark("a");
        QCOMPARE(pr.p.remark(), std::string("\n\na"));
        pr.p.addRemark("b");
        QCOMPARE(pr.p.remark(), std::string("\n\na\nb"));
    }

    void nextProtocol()
    {
        Proto pr;
        QCOMPARE(pr.p.getNextProtocol(nullptr), -1);
        std::vector<NextProtocolCondition> list;
        list.push_back({k(0), 4});
        list.push_back({k(1), 5});
        list.push_back({k(1), 6});
        pr.p.setNextProtocolConditions(std::move(list));
        QCOMPARE(pr.p.getNextProtocol(nullptr), 5);
        std::vector<NextProtocolCondition> never;
        never.push_back({k(0), 4});
        pr.p.setNextProtocolConditions(std::move(never));
        QCOMPARE(pr.p.getNextProtocol(nullptr), -1);
    }

    void messages()
    {
        Proto pr;
        int destroyed = 0;
        pr.p.AddMessage(std::make_unique<enginetest::TestMessage>(&pr.p, 5, &destroyed));
        TMessage* first = pr.p.getMessage(5);
        QVERIFY(first);
        pr.p.AddMessage(std::make_unique<enginetest::TestMessage>(&pr.p, 5, &destroyed));
        QCOMPARE(destroyed, 1);
        QVERIFY(pr.p.getMessage(5) != nullptr);
        QCOMPARE(pr.p.getMessage(256), nullptr);
        QCOMPARE(pr.p.getMessage(-1), nullptr);
        QCOMPARE(pr.p.getMessage(4), nullptr);
        QCOMPARE(thrownWithCode([&] { pr.p.AddMessage(nullptr); }),
                 QString("Protocol::AddMessage / Invalid arguments. DB line 0 (0)"));
        QCOMPARE(thrownWithCode([&] { pr.p.AddMessage(std::make_unique<enginetest::TestMessage>(&pr.p, 256, &destroyed)); }),
                 QString("Protocol::AddMessage / Message type 256 out of range. DB line 0 (0)"));
        QCOMPARE(thrownWithCode([&] { pr.p.AddMessage(std::make_unique<enginetest::TestMessage>(&pr.p, -1, &destroyed)); }),
                 QString("Protocol::AddMessage / Message type -1 out of range. DB line 0 (0)"));
        QCOMPARE(destroyed, 3);
        QCOMPARE(thrownWithCode([] { enginetest::TestMessage m(nullptr, 1); }),
                 QString("TMessage constructor / Invalid arguments: protocol = NULL (0)"));
        // The message's component list holds the protocol's components.
        enginetest::TestMessage m(&pr.p, 1);
        m.addComponent(pr.main->id());
        QCOMPARE(m.components().at(0), static_cast<TComponent*>(pr.main));
    }

    // A kept name id follows names added and replaced after its first lookup.
    void nameIdFollowsNames()
    {
        Proto pr(false);
        TProtocol::NameId x("X");
        QCOMPARE(pr.p.findIdByName(x), -1);
        QCOMPARE(pr.p.findIdByName(x), -1);
        pr.p.setPredefinedName(7, "X");
        QCOMPARE(pr.p.findIdByName(x), 7);
        const int declared = pr.p.addDeclaredName("X");
        QCOMPARE(pr.p.findIdByName(x), declared);
        QCOMPARE(pr.p.findIdByName(x), pr.p.findIdByName(std::string_view("X")));
    }

    void signalTrees()
    {
        Proto pr;
        const int a = pr.p.addDeclaredName("A");
        const int b = pr.p.addDeclaredName("B");
        pr.p.AddComponent(std::make_unique<enginetest::TestComponent>(&pr.p, 0, a));
        pr.p.AddComponent(std::make_unique<enginetest::TestComponent>(&pr.p, 0, b));
        std::vector<std::unique_ptr<TSignal>> list;
        auto octets = std::make_unique<TSignal>();
        octets->id = 1;
        for (int i = 0; i < 260; ++i)
            octets->octets.push_back(k(0x100 + i));
        list.push_back(std::move(octets));
        auto assign = std::make_unique<TSignal>();
        assign->id = 2;
        SignalAssignment byId;
        byId.componentId = a;
        byId.values.push_back(k(7));
        byId.values.push_back(k(8));
        assign->assignments.push_back(std::move(byId));
        SignalAssignment byPath;
        byPath.path = std::make_unique<TComplexId>(a, b);
        byPath.text = "hi";
        assign->assignments.push_back(std::move(byPath));
        SignalAssignment deep;
        deep.path = std::make_unique<TComplexId>(b, a);
        deep.path->append(b);
        deep.values.push_back(std::make_unique<TComponentRef>(a, 0, false));
        assign->assignments.push_back(std::move(deep));
        assign->match = k(9);
        list.push_back(std::move(assign));
        auto later = std::make_unique<TSignal>();
        later->id = 2;
        SignalAssignment one;
        one.componentId = b;
        one.values.push_back(k(1));
        later->assignments.push_back(std::move(one));
        list.push_back(std::move(later));
        pr.p.setSignals(std::move(list));

        QCOMPARE(pr.p.makeSignalTree(3), nullptr);
        auto raw = pr.p.makeSignalTree(1);
        QVERIFY(raw);
        QCOMPARE(raw->count(), 0);
        QCOMPARE(int(raw->rawOctets().size()), 250);
        QCOMPARE(int(raw->rawOctets()[5]), 5);
        // The last signal of an id builds the tree, the first one matches.
        auto last = pr.p.makeSignalTree(2);
        QCOMPARE(enginetest::dumpTree(last.get()), std::string("B=1"));
        QCOMPARE(pr.p.matchSignal(2, last.get()), 9);
        QCOMPARE(pr.p.matchSignal(1, last.get()), 0);
        QCOMPARE(pr.p.matchSignal(4, last.get()), 0);

        std::vector<std::unique_ptr<TSignal>> single;
        single.push_back(nullptr);
        auto again = std::make_unique<TSignal>();
        again->id = 2;
        SignalAssignment x;
        x.componentId = a;
        x.values.push_back(k(7));
        again->assignments.push_back(std::move(x));
        SignalAssignment y;
        y.path = std::make_unique<TComplexId>(a, b);
        y.text = "hi";
        again->assignments.push_back(std::move(y));
        SignalAssignment z;
        z.path = std::make_unique<TComplexId>(b, a);
        z.path->append(b);
        z.values.push_back(std::make_unique<TComponentRef>(a, 0, false));
        again->assignments.push_back(std::move(z));
        single.push_back(std::move(again));
        pr.p.setSignals(std::move(single));
        auto t = pr.p.makeSignalTree(2);
        QCOMPARE(enginetest::dumpTree(t.get()), std::string("A=7{B=104,B=105},B=0{A=0{B=7}}"));
    }

    void mailboxes()
    {
        Proto pr;
        uint8_t buffer[4] = {0, 0, 0, 0};
        int32_t length = 4;
        QVERIFY(!pr.p.takeReceived(buffer, &length));
        const uint8_t msg[] = {1, 2, 3, 4, 5, 6};
        QVERIFY(pr.p.putReceived(msg, 6));
        length = 2;
        QVERIFY(pr.p.takeReceived(buffer, &length));
        QCOMPARE(length, 6);
        QCOMPARE(int(buffer[1]), 2);
        QCOMPARE(int(buffer[2]), 0);
        pr.p.clearReceived();
        length = 4;
        QVERIFY(!pr.p.takeReceived(buffer, &length));

        std::vector<uint8_t> big(301, 7);
        QVERIFY(!pr.p.putToSend(big.data(), 301));
        QVERIFY(!pr.p.putToSend(big.data(), -1));
        QVERIFY(pr.p.putToSend(big.data(), 300));
        QVERIFY(!pr.p.putToSend(msg, 6));
        std::vector<uint8_t> out(300);
        length = 300;
        QVERIFY(pr.p.takeToSend(out.data(), &length));
        QCOMPARE(length, 300);
        QCOMPARE(int(out[299]), 7);
        QVERIFY(pr.p.putToSend(msg, 6));
    }

    void layerName()
    {
        Proto pr;
        pr.p.setLayerName(nullptr);
        QCOMPARE(pr.p.layerName(), std::string("LAYER"));
        const std::string longName(70, 'n');
        pr.p.setLayerName(longName.c_str());
        QCOMPARE(pr.p.layerName(), std::string(63, 'n'));
    }
};

QTEST_APPLESS_MAIN(TstProtocol)
#include "tst_protocol.moc"
