#include "error.h"
#include "protocol.h"
#include "scenario/scenario.h"
#include "support/testcomponent.h"
#include "tree.h"
#include "support/qtcheck.h"

#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using namespace engine;

namespace {

enum { SigA = 300, SigB = 301, SigX = 302, T1 = 303 };

// Keeps the real mailboxes; decoding, encoding and matching are scripted.
class FakeProtocol : public TProtocol {
public:
    FakeProtocol() : TProtocol("SCN", 1, "SCN", nullptr, nullptr)
    {
        crv = addDeclaredName("CallReferenceValue");
        crv2 = addDeclaredName("CRV2");
        AddComponent(std::make_unique<enginetest::TestComponent>(this, TComponent::ContainerClass, crv));
        AddComponent(std::make_unique<enginetest::TestComponent>(this, TComponent::FieldClass, crv2));
    }
    int32_t decodeMessage(const uint8_t* data, int32_t length, LevelMessage*, CTree* tree,
                          int32_t*, std::string*) override
    {
        ++decodes;
        decodedLength = length;
        if (length > 0 && tree)
            tree->SetValueByPath("CallReferenceValue.CRV2", data[0]);
        return 1;
    }
    int32_t encodeMessage(uint8_t* buffer, int32_t size, int32_t, CTree* tree, int32_t) override
    {
        encodedCallReference = tree->GetValueByPath("CallReferenceValue.CRV2");
        for (int32_t i = 0; i < encodeLength && i < size; ++i)
            buffer[i] = uint8_t(0xA0 + i);
        return encodeLength;
    }
    std::unique_ptr<CTree> makeSignalTree(int32_t signalId) override
    {
        if (signalId != SigX)
            return nullptr;
        return std::make_unique<CTree>(this);
    }
    int32_t matchSignal(int32_t signalId, const CTree*) const override
    {
        auto it = matches.find(signalId);
        return it == matches.end() ? 0 : it->second;
    }
    int received() const
    {
        uint8_t buffer[300];
        int32_t n = 300;
        return const_cast<FakeProtocol*>(this)->takeReceived(buffer, &n) ? n : 0;
    }

    int crv, crv2;
    int decodes = 0;
    int32_t decodedLength = 0;
    int32_t encodeLength = 3;
    int32_t encodedCallReference = -2;
    std::map<int32_t, int32_t> matches;
};

// A statement that gives scripted results and counts its destruction.
class Scripted : public tOperator {
public:
    Scripted(std::vector<int> results, int* destroyed = nullptr, std::string name = {})
        : tOperator(nullptr, 99, "S"), m_results(std::move(results)), m_destroyed(destroyed),
          m_name(std::move(name))
    {
    }
    ~Scripted() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    int operate() override
    {
        ++runs;
        if (m_results.empty())
            return 1;
        const int r = m_results.front();
        if (m_results.size() > 1)
            m_results.erase(m_results.begin());
        return r;
    }
    int match(const std::string& label) override { return !m_name.empty() && label == m_name; }
    int runs = 0;

private:
    std::vector<int> m_results;
    int* m_destroyed;
    std::string m_name;
};

template <class T, class... A>
std::unique_ptr<tOperator> make(A&&... a)
{
    return std::make_unique<T>(std::forward<A>(a)...);
}

template <class... P>
std::unique_ptr<tOperator> list(P... items)
{
    std::unique_ptr<tOperator> first;
    auto add = [&](std::unique_ptr<tOperator> i) {
        if (!first)
            first = std::move(i);
        else
            first->append(std::move(i));
    };
    (add(std::move(items)), ...);
    return first;
}

QList<int> runs(tOperator& s, int n)
{
    QList<int> out;
    for (int i = 0; i < n; ++i)
        out << s.operate();
    return out;
}

std::time_t g_now = 0;
std::time_t fakeClock() { return g_now; }

} // namespace

class TestScenario : public QObject {
    Q_OBJECT

private slots:
    void texts();
    void operate_data();
    void operate();
    void outUnknownSignal();
    void timers();
    void jumpTarget();
    void blocks();
    void switches();
    void matchLabel();
    void delay();
    void numbering();
    void destruction();
};

void TestScenario::texts()
{
    FakeProtocol p;
    struct Row {
        std::unique_ptr<tOperator> s;
        const char* text;
        int kind;
    };
    Row rows[] = {
        {make<tInOperator>(&p, std::vector<int32_t>{SigA, SigB}, std::vector<std::string>{"a", "b"},
                           false, true), "Rx:a,b:OPTIONAL", 0},
        {make<tInOperator>(&p, std::vector<int32_t>{SigA}, std::vector<std::string>{"a"}, true,
                           false), "Rx:a", 0},
        {make<tOutOperator>(&p, SigX, "x"), "Tx:x", 1},
        {make<tLabelOperator>(&p, "L"), "", 2},
        {make<tGotoOperator>(&p, "L"), "", 2},
        {make<tSwitchOperator>(&p, nullptr), "SWITCH", 4},
        {make<tBlockOperator>(&p, nullptr), "", 4},
        {make<tArriveOperator>(&p, SigA, "a", nullptr), "Rx:a", 4},
        {make<tDelayOperator>(5), "Delay:5", 7},
        {make<tCommentOperator>(&p, "name", "text"), "name:\"text\"", 8},
        {make<tExpireOperator>(&p, T1, "T1"), "EXPIRE:T1", 9},
        {make<tStartOperator>(&p, T1, "T1"), "START:T1", 10},
        {make<tCancelOperator>(&p, T1, "T1"), "CANCEL:T1", 11},
        {make<tPassOperator>(&p), "PASS:", 12},
        {make<tFailOperator>(&p), "FAIL:", 13},
        {make<tHaltOperator>(&p), "HALT:", 14},
    };
    for (const Row& r : rows) {
        QCOMPARE(QString::fromStdString(r.s->text()), QString(r.text));
        QCOMPARE(int(r.s->kind()), r.kind);
    }
    QCOMPARE(rows[8].s->protocol(), nullptr);
    QCOMPARE(rows[0].s->protocol(), &p);
}

void TestScenario::operate_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("waiting");     // octets in the received mailbox, 0 none
    QTest::addColumn<int>("matchA");
    QTest::addColumn<int>("matchB");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("receivedAfter");
    QTest::addColumn<int>("sentAfter");
    QTest::addColumn<int>("callReference"); // -1 none

    QTest::newRow("in, nothing waits") << "in a" << 0 << 1 << 0 << 0 << 0 << 0 << -1;
    QTest::newRow("in, a matches") << "in a" << 4 << 1 << 0 << 1 << 0 << 0 << -1;
    QTest::newRow("in a,b, b matches") << "in a,b" << 4 << 0 << 1 << 1 << 0 << 0 << -1;
    QTest::newRow("in, no match") << "in a" << 4 << 0 << 0 << 2 << 4 << 0 << -1;
    QTest::newRow("in optional, no match") << "in a optional" << 4 << 0 << 0 << 1 << 4 << 0 << -1;
    QTest::newRow("in, sets call reference") << "in a callref" << 4 << 1 << 0 << 1 << 0 << 0 << 0x51;
    QTest::newRow("out") << "out x" << 0 << 0 << 0 << 1 << 0 << 3 << -1;
    QTest::newRow("out, send mailbox full") << "out x full" << 0 << 0 << 0 << 0 << 0 << 2 << -1;
    QTest::newRow("out, over 300 octets") << "out x 301" << 0 << 0 << 0 << 0 << 0 << 0 << -1;
    QTest::newRow("arrive, nothing waits") << "arrive a" << 0 << 1 << 0 << 2 << 0 << 0 << -1;
    QTest::newRow("arrive, match") << "arrive a" << 4 << 1 << 0 << 4 << 4 << 0 << -1;
    QTest::newRow("arrive, no match") << "arrive a" << 4 << 0 << 1 << 0 << 4 << 0 << -1;
    QTest::newRow("label") << "label" << 0 << 0 << 0 << 1 << 0 << 0 << -1;
    QTest::newRow("comment") << "comment" << 0 << 0 << 0 << 1 << 0 << 0 << -1;
    QTest::newRow("expire") << "expire" << 0 << 0 << 0 << 1 << 0 << 0 << -1;
    QTest::newRow("pass") << "pass" << 4 << 0 << 0 << 3 << 4 << 0 << -1;
    QTest::newRow("fail") << "fail" << 0 << 0 << 0 << 2 << 0 << 0 << -1;
    QTest::newRow("halt") << "halt" << 0 << 0 << 0 << 0 << 0 << 0 << -1;
}

void TestScenario::operate()
{
    QFETCH(QString, statement);
    QFETCH(int, waiting);
    FakeProtocol p;
    QFETCH(int, matchA);
    QFETCH(int, matchB);
    p.matches[SigA] = matchA;
    p.matches[SigB] = matchB;
    const uint8_t message[4] = {0x51, 2, 3, 4};
    if (waiting)
        QVERIFY(p.putReceived(message, waiting));
    std::unique_ptr<tOperator> s;
    const QStringList w = statement.split(' ');
    if (w[0] == "in") {
        std::vector<int32_t> ids;
        std::vector<std::string> names;
        for (const QString& n : w[1].split(',')) {
            ids.push_back(n == "a" ? SigA : SigB);
            names.push_back(n.toStdString());
        }
        s = make<tInOperator>(&p, ids, names, statement.endsWith("callref"),
                              statement.endsWith("optional"));
    } else if (w[0] == "out") {
        if (statement.endsWith("full")) {
            const uint8_t two[2] = {9, 9};
            p.putToSend(two, 2);
        }
        if (statement.endsWith("301"))
            p.encodeLength = 301;
        s = make<tOutOperator>(&p, SigX, "x");
    } else if (w[0] == "arrive") {
        s = make<tArriveOperator>(&p, SigA, "a", make<tPassOperator>(&p));
    } else if (w[0] == "label") {
        s = make<tLabelOperator>(&p, "L");
    } else if (w[0] == "comment") {
        s = make<tCommentOperator>(&p, "n", "t");
    } else if (w[0] == "expire") {
        s = make<tExpireOperator>(&p, T1, "T1");
    } else if (w[0] == "pass") {
        s = make<tPassOperator>(&p);
    } else if (w[0] == "fail") {
        s = make<tFailOperator>(&p);
    } else {
        s = make<tHaltOperator>(&p);
    }
    QTEST(s->operate(), "result");
    QTEST(p.received(), "receivedAfter");
    uint8_t sent[300];
    int32_t n = 300;
    const int sentLength = p.takeToSend(sent, &n) ? n : 0;
    QTEST(sentLength, "sentAfter");
    if (sentLength == 3)
        QCOMPARE(sent[2], uint8_t(0xA2));
    QFETCH(int, callReference);
    QCOMPARE(p.hasCallReference(), callReference >= 0);
    if (callReference >= 0)
        QCOMPARE(int(p.callReference()), callReference);
    if (waiting && (w[0] == "in" || w[0] == "arrive"))
        QCOMPARE(p.decodedLength, waiting);
    QVERIFY(!p.hasJumpTarget());
}

void TestScenario::outUnknownSignal()
{
    FakeProtocol p;
    tOutOperator unknown(&p, SigA, "a");
    QCOMPARE(thrown([&] { unknown.operate(); }), QString("tOutOperator :: operate / Unknown message"));
    // The current call reference goes into the encoded tree.
    p.setCallReference(0x77);
    tOutOperator out(&p, SigX, "x");
    QCOMPARE(out.operate(), 1);
    QCOMPARE(p.encodedCallReference, 0x77);
    p.clearCallReference();
    uint8_t b[300];
    int32_t n = 300;
    p.takeToSend(b, &n);
    QCOMPARE(out.operate(), 1);
    QCOMPARE(p.encodedCallReference, -1);
}

void TestScenario::timers()
{
    FakeProtocol p;
    p.addTimer(std::make_unique<TTimer>(T1, 30, "T1"));
    p.addTimer(std::make_unique<TTimer>(T1 + 1, 5, "T2"));
    QCOMPARE(p.timers().size(), std::size_t(2));
    QCOMPARE(p.timers()[1]->name(), std::string("T2"));
    TTimer* t = p.findTimer(T1);
    QVERIFY(t && !t->running());
    tStartOperator start(&p, T1, "T1");
    QCOMPARE(start.operate(), 1);
    QVERIFY(t->running());
    QCOMPARE(t->remaining(), 30);
    tCancelOperator cancel(&p, T1, "T1");
    QCOMPARE(cancel.operate(), 1);
    QVERIFY(!t->running());
    QVERIFY(!p.findTimer(T1 + 1)->running());
}

void TestScenario::jumpTarget()
{
    FakeProtocol p;
    tGotoOperator go(&p, "L1");
    QCOMPARE(go.operate(), 5);
    QVERIFY(p.hasJumpTarget());
    QCOMPARE(p.jumpTarget(), std::string("L1"));
    tGotoOperator longer(&p, std::string(300, 'x'));
    longer.operate();
    QCOMPARE(p.jumpTarget(), std::string(255, 'x'));
}

void TestScenario::blocks()
{
    {
        auto* a = new Scripted({1});
        auto* b = new Scripted({1});
        tBlockOperator block(nullptr, list(std::unique_ptr<tOperator>(a), std::unique_ptr<tOperator>(b)));
        QCOMPARE(a->enclosing(), &block);
        QCOMPARE(b->enclosing(), &block);
        QCOMPARE(runs(block, 3), (QList<int>{0, 0, 1}));
        QCOMPARE(a->runs, 1);
        // It starts again at its first child.
        QCOMPARE(runs(block, 3), (QList<int>{0, 0, 1}));
        QCOMPARE(a->runs, 2);
    }
    for (auto [child, expected] : std::vector<std::pair<int, QList<int>>>{
             {0, {0, 0}}, {5, {5}}, {2, {2}}, {3, {2}}, {4, {2}}}) {
        auto* a = new Scripted({child});
        tBlockOperator block(nullptr, list(std::unique_ptr<tOperator>(a), make<Scripted>(std::vector<int>{1})));
        QCOMPARE(runs(block, int(expected.size())), expected);
    }
    tBlockOperator empty(nullptr, nullptr);
    QCOMPARE(empty.operate(), 1);
}

void TestScenario::switches()
{
    for (int chosenResult : {1, 3, 5, 2}) {
        FakeProtocol p;
        p.matches[SigB] = 1;
        const uint8_t m[2] = {1, 2};
        p.putReceived(m, 2);
        auto* first = new Scripted({1});
        auto* second = new Scripted({0, chosenResult});
        auto arrivals = list(make<tArriveOperator>(&p, SigA, "a", std::unique_ptr<tOperator>(first)),
                              make<tArriveOperator>(&p, SigB, "b", std::unique_ptr<tOperator>(second)));
        tOperator* secondArrival = arrivals->next();
        tSwitchOperator sw(&p, std::move(arrivals));
        QCOMPARE(secondArrival->enclosing(), &sw);
        QCOMPARE(second->enclosing(), secondArrival);
        QCOMPARE(sw.operate(), 0);
        QCOMPARE(sw.chosen(), secondArrival);
        QCOMPARE(p.received(), 0);
        QCOMPARE(sw.operate(), 0);
        const int expected = chosenResult == 3 ? 2 : chosenResult;
        QCOMPARE(sw.operate(), expected);
        QCOMPARE(sw.chosen(), chosenResult == 3 ? secondArrival : nullptr);
        QCOMPARE(first->runs, 0);
    }
    // Nothing waits: no alternative is chosen.
    FakeProtocol p;
    tSwitchOperator sw(&p, make<tArriveOperator>(&p, SigA, "a", make<tPassOperator>(&p)));
    QCOMPARE(sw.operate(), 0);
    QCOMPARE(sw.chosen(), nullptr);
}

void TestScenario::matchLabel()
{
    FakeProtocol p;
    auto* a = new Scripted({1});
    auto* b = new Scripted({1});
    tBlockOperator block(&p, list(std::unique_ptr<tOperator>(a), make<tLabelOperator>(&p, "L"),
                                   std::unique_ptr<tOperator>(b)));
    QCOMPARE(block.match("M"), 0);
    QCOMPARE(block.match("L"), 1);
    // The block goes on at the label.
    QCOMPARE(runs(block, 3), (QList<int>{0, 0, 1}));
    QCOMPARE(a->runs, 0);
    QCOMPARE(b->runs, 1);
    tLabelOperator l(&p, "X");
    QCOMPARE(l.match("X"), 1);
    QCOMPARE(l.match("Y"), 0);
}

void TestScenario::delay()
{
    setScenarioClock(&fakeClock);
    g_now = 100;
    tDelayOperator d(5);
    QCOMPARE(d.operate(), 0);
    QCOMPARE(d.deadline(), int64_t(105));
    g_now = 104;
    QCOMPARE(d.operate(), 0);
    g_now = 105;
    QCOMPARE(d.operate(), 1);
    QCOMPARE(d.deadline(), int64_t(0));
    QCOMPARE(d.operate(), 0);
    QCOMPARE(d.deadline(), int64_t(110));
    setScenarioClock(nullptr);
    tDelayOperator real(1);
    real.operate();
    QVERIFY(real.deadline() > 1000000000);
}

void TestScenario::numbering()
{
    auto three = list(make<tPassOperator>(nullptr), make<tFailOperator>(nullptr),
                       make<tHaltOperator>(nullptr));
    QCOMPARE(numberStatements(three.get(), 1), 4);
    QCOMPARE(three->number(), 3);
    QCOMPARE(three->next()->number(), 2);
    QCOMPARE(three->next()->next()->number(), 1);

    // { A B } C: the inner list is reduced, and numbered, first.
    auto inner = list(make<tPassOperator>(nullptr), make<tFailOperator>(nullptr));
    tOperator* a = inner.get();
    int counter = numberStatements(inner.get(), 1);
    auto outer = list(make<tBlockOperator>(nullptr, std::move(inner)), make<tHaltOperator>(nullptr));
    counter = numberStatements(outer.get(), counter);
    QCOMPARE(counter, 5);
    QCOMPARE(a->number(), 2);
    QCOMPARE(a->next()->number(), 1);
    QCOMPARE(outer->next()->number(), 3);
    QCOMPARE(outer->number(), 4);
    QCOMPARE(numberStatements(nullptr, 7), 7);
}

void TestScenario::destruction()
{
    int destroyed = 0;
    {
        FakeProtocol p;
        auto leaf = [&] { return make<Scripted>(std::vector<int>{1}, &destroyed); };
        auto tree = list(leaf(),
                          make<tBlockOperator>(&p, list(leaf(), leaf())),
                          make<tSwitchOperator>(&p, list(make<tArriveOperator>(&p, SigA, "a", leaf()),
                                                          make<tArriveOperator>(&p, SigB, "b", leaf()))),
                          leaf());
        p.setInstanceList(std::move(tree));
        QCOMPARE(destroyed, 0);
        // A later instance replaces the list and destroys the old one.
        p.setInstanceList(list(leaf(), leaf()));
        QCOMPARE(destroyed, 6);
    }
    QCOMPARE(destroyed, 8);
    // A long list is destroyed without deep recursion.
    auto first = make<tPassOperator>(nullptr);
    tOperator* last = first.get();
    for (int i = 0; i < 200000; ++i) {
        auto n = make<tPassOperator>(nullptr);
        tOperator* raw = n.get();
        last->append(std::move(n));
        last = raw;
        if (i % 1000 == 0)
            last = raw;
    }
    first.reset();
}

QTEST_APPLESS_MAIN(TestScenario)
#include "tst_scenario.moc"
