#include "error.h"
#include "expr.h"
#include "protocol.h"
#include "strcond.h"
#include "support/testcomponent.h"
#include "tree.h"

#include <QtTest>

#include <climits>

using namespace engine;

namespace {

constexpr int kA = 256, kB = 257, kC = 258, kAbsent = 259;

struct Fixture {
    TDecodeContext context;
    TProtocol protocol{"TEST", 1, "TEST", nullptr, &context};
    Fixture()
    {
        for (const char* n : {"A", "B", "C", "Z"}) {
            const int id = protocol.addDeclaredName(n);
            protocol.AddComponent(std::make_unique<enginetest::TestComponent>(&protocol, 0, id));
        }
    }
};

std::unique_ptr<TExpression> num(int32_t v) { return std::make_unique<TConstExpr>(v); }

std::unique_ptr<TComponentRef> ref(int id, int occurrence = 0, bool parent = false)
{
    return std::make_unique<TComponentRef>(id, occurrence, parent);
}

std::unique_ptr<TComponentRef> chain(std::initializer_list<int> ids)
{
    std::unique_ptr<TComponentRef> head;
    for (int id : ids) {
        auto part = id < 0 ? ref(0, 0, true) : ref(id);
        if (!head)
            head = std::move(part);
        else
            head->join(std::move(part));
    }
    return head;
}

std::unique_ptr<TExpression> op(int32_t code, std::unique_ptr<TExpression> l,
                                std::unique_ptr<TExpression> r)
{
    return std::make_unique<TExpression>(code, std::move(l), std::move(r));
}

// The reference result of one operator, computed in 64 bits with an explicit wrap.
int32_t reference(int code, bool cAbsent, int64_t c, bool dAbsent, int64_t d)
{
    if (cAbsent || dAbsent || c == -1 || d == -1)
        return 0;
    auto wrap = [](int64_t v) {
        v &= 0xFFFFFFFFLL;
        return int32_t(v >= 0x80000000LL ? v - 0x100000000LL : v);
    };
    switch (code) {
    case 10: return wrap(c + d);
    case 11: return wrap(c - d);
    case 12: return wrap(int64_t(uint64_t(c) * uint64_t(d)));
    case 13: return d == 0 ? 0 : wrap(c / d);
    case 14: return d == 0 ? 0 : wrap(c % d);
    case 15: return wrap(c & d);
    case 16: return wrap(c | d);
    case 17: return wrap(c ^ d);
    case 18: return c > d;
    case 19: return c < d;
    case 20: return c == d;
    case 21: return c != d;
    default: return 0;
    }
}

} // namespace

class TstExpr : public QObject {
    Q_OBJECT

private slots:
    void arithmetic_data();
    void arithmetic();
    void references_data();
    void references();
    void operatorOracle();
    void contextOperands();
    void kindsAndCodes();
    void bothArgsRequired();
    void longListDestroysIteratively();
    void deepChainsWithoutRecursion();
    void strCond_data();
    void strCond();
    void strCondCopyAndIndex();
    void complexIdAndRange();
};

void TstExpr::arithmetic_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("expected");
    QTest::newRow("7/2 = 3") << 13 << 7 << 2 << 3;
    QTest::newRow("-7/2 = -3") << 13 << -7 << 2 << -3;
    QTest::newRow("-7%2 = -1") << 14 << -7 << 2 << -1;
    QTest::newRow("7%-2 = 1") << 14 << 7 << -2 << 1;
    QTest::newRow("x/0 = 0") << 13 << 7 << 0 << 0;
    QTest::newRow("x%0 = 0") << 14 << 7 << 0 << 0;
    QTest::newRow("INT32_MIN/-1 = 0") << 13 << INT_MIN << -1 << 0;
    QTest::newRow("INT32_MAX+1 wraps") << 10 << INT_MAX << 1 << INT_MIN;
    QTest::newRow("65536*65536 = 0") << 12 << 65536 << 65536 << 0;
    QTest::newRow("unknown code 22 gives 0") << 22 << 3 << 4 << 0;
    QTest::newRow("unknown code 2 gives 0") << 2 << 3 << 4 << 0;
    QTest::newRow("! of 0") << 9 << 0 << 0 << 1;
    QTest::newRow("! of 5") << 9 << 5 << 0 << 0;
    QTest::newRow("> is signed") << 18 << 1 << -2 << 1;
    QTest::newRow("computed -1 counts as absent") << 20 << -1 << -1 << 0;
}

void TstExpr::arithmetic()
{
    QFETCH(int, code);
    QFETCH(int, c);
    QFETCH(int, d);
    QFETCH(int, expected);
    Fixture f;
    CTree t(&f.protocol);
    auto e = code == 9 ? op(9, num(c), nullptr) : op(code, num(c), num(d));
    QCOMPARE(e->evaluate(&t), expected);
    QCOMPARE(e->evaluate(nullptr), expected);
}

void TstExpr::references_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("inBranch");
    QTest::addColumn<int>("expected");
    int i = 0;
    QTest::newRow("absent == 0 gives 0") << i++ << false << 0;
    QTest::newRow("! absent gives 0") << i++ << false << 0;
    QTest::newRow("(0 - 1) + 5 gives 0") << i++ << false << 0;
    QTest::newRow("A[2] of two entries absent") << i++ << false << -1;
    QTest::newRow("A[1] is the second entry") << i++ << false << 20;
    QTest::newRow("C.B where C has no branch") << i++ << false << -1;
    QTest::newRow("NUMBER_OF(C.B) where C has no branch") << i++ << false << 0;
    QTest::newRow("NUMBER_OF(B) counts three") << i++ << false << 3;
    QTest::newRow("NUMBER_OF(B[1]) counts three too") << i++ << false << 3;
    QTest::newRow("^.A in a top tree") << i++ << false << 0;
    QTest::newRow("^.A in a branch reads the parent") << i++ << true << 10;
    QTest::newRow("CONTAINER_VALUE() in a top tree") << i++ << false << 0;
    QTest::newRow("CONTAINER_VALUE() in a branch") << i++ << true << 20;
    QTest::newRow("A.B through the branch") << i++ << false << -1;
    QTest::newRow("A[1].B through the second A") << i++ << false << 7;
    QTest::newRow("(A[1].B + 3) == 10") << i++ << false << 1;
    QTest::newRow("NUMBER_OF(^.B) in a branch") << i++ << true << 3;
    QTest::newRow("NUMBER_OF(^) gives 0") << i++ << true << 0;
    QTest::newRow("all-ones value is absent") << i++ << false << -1;
}

void TstExpr::references()
{
    QFETCH(int, which);
    QFETCH(bool, inBranch);
    QFETCH(int, expected);
    Fixture f;
    CTree t(&f.protocol);
    t.AddComponent(kA, 10);
    const int second = t.AddComponent(kA, 20);
    CTree* branch = t.CreateBranchByTreeId(second);
    branch->AddComponent(kB, 7);
    for (int k = 0; k < 3; ++k)
        t.AddComponent(kB, uint32_t(k));
    t.AddComponent(kC, 1);
    t.AddComponent(kAbsent + 0, 0xFFFFFFFFu);

    std::unique_ptr<TExpression> e;
    switch (which) {
    case 0: e = op(20, ref(999), num(0)); break;
    case 1: e = op(9, ref(999), nullptr); break;
    case 2: e = op(10, op(11, num(0), num(1)), num(5)); break;
    case 3: e = ref(kA, 2); break;
    case 4: e = ref(kA, 1); break;
    case 5: e = chain({kC, kB}); break;
    case 6: e = std::make_unique<TNumberOf>(chain({kC, kB})); break;
    case 7: e = std::make_unique<TNumberOf>(chain({kB})); break;
    case 8: e = std::make_unique<TNumberOf>(ref(kB, 1)); break;
    case 9: e = chain({-1, kA}); break;
    case 10: e = chain({-1, kA}); break;
    case 11: e = std::make_unique<TContainerValue>(); break;
    case 12: e = std::make_unique<TContainerValue>(); break;
    case 13: e = chain({kA, kB}); break;
    case 14: {
        auto r = ref(kA, 1);
        r->join(ref(kB));
        e = std::move(r);
        break;
    }
    case 15: {
        auto r = ref(kA, 1);
        r->join(ref(kB));
        e = op(20, op(10, std::move(r), num(3)), num(10));
        break;
    }
    case 16: e = std::make_unique<TNumberOf>(chain({-1, kB})); break;
    case 17: e = std::make_unique<TNumberOf>(chain({-1})); break;
    case 18: e = ref(kAbsent); break;
    }
    QCOMPARE(e->evaluate(inBranch ? branch : &t), expected);
}

void TstExpr::operatorOracle()
{
    Fixture f;
    CTree t(&f.protocol);
    struct Operand {
        bool absent;
        int32_t v;
    };
    const Operand set[] = {{true, 0},  {false, -1}, {false, 0},       {false, 1},
                           {false, -2}, {false, 7},  {false, INT_MIN}, {false, INT_MAX}};
    auto make = [](const Operand& o) -> std::unique_ptr<TExpression> {
        if (o.absent)
            return ref(999);
        return num(o.v);
    };
    for (int code = 9; code <= 22; ++code) {
        for (const Operand& c : set) {
            for (const Operand& d : set) {
                int32_t want;
                std::unique_ptr<TExpression> e;
                if (code == 9) {
                    e = op(9, make(c), nullptr);
                    want = (c.absent || c.v == -1) ? 0 : c.v == 0;
                } else {
                    e = op(code, make(c), make(d));
                    want = reference(code, c.absent, c.v, d.absent, d.v);
                }
                const int32_t got = e->evaluate(&t);
                if (got != want)
                    QFAIL(qPrintable(QString("code %1 on %2, %3: %4, expected %5")
                                         .arg(code)
                                         .arg(c.absent ? QString("absent") : QString::number(c.v))
                                         .arg(d.absent ? QString("absent") : QString::number(d.v))
                                         .arg(got)
                                         .arg(want)));
            }
        }
    }
}

void TstExpr::contextOperands()
{
    Fixture f;
    CTree t(&f.protocol);
    f.context.endFlag = 1;
    f.context.remaining = 17;
    f.context.groupCode = 8177;
    QCOMPARE(TEndOfParameter().evaluate(&t), 1);
    QCOMPARE(TParameterLength().evaluate(&t), 17);
    QCOMPARE(TLapV5Info().evaluate(&t), 8177);
    QCOMPARE(TMessageLength().evaluate(&t), 0);
    QCOMPARE(TEndOfParameter().evaluate(nullptr), 0);
    QCOMPARE(TParameterLength().evaluate(nullptr), 0);
    QCOMPARE(TLapV5Info().evaluate(nullptr), 0);
    CTree orphan(nullptr);
    QCOMPARE(TParameterLength().evaluate(&orphan), 0);
    QCOMPARE(ref(kA)->evaluate(nullptr), -1);
    QCOMPARE(chain({-1, kA})->evaluate(nullptr), -1);
    QCOMPARE(TNumberOf(chain({kA})).evaluate(nullptr), 0);
    QCOMPARE(TContainerValue().evaluate(nullptr), 0);
}

void TstExpr::kindsAndCodes()
{
    QCOMPARE(TMessageLength().code(), 5);
    QCOMPARE(TContainerValue().code(), 5);
    QVERIFY(TMessageLength().kind() != TContainerValue().kind());
    QCOMPARE(TContainerValue().kind(), ExprKind::ContainerValue);
    QCOMPARE(TConstExpr(4).code(), 0);
    QCOMPARE(ref(kA)->code(), 1);
    QCOMPARE(TEndOfParameter().code(), 3);
    QCOMPARE(TParameterLength().code(), 4);
    QCOMPARE(TNumberOf(chain({kA})).code(), 6);
    QCOMPARE(TLapV5Info().code(), 8);
    QCOMPARE(op(10, num(1), num(2))->kind(), ExprKind::Operator);
}

void TstExpr::bothArgsRequired()
{
    reporter().setCurrentDbLine(42);
    try {
        op(13, num(1), nullptr);
        reporter().setCurrentDbLine(0);
        QFAIL("no throw");
    } catch (const TError& e) {
        reporter().setCurrentDbLine(0);
        QCOMPARE(QByteArray(e.where()), QByteArray("TExpression constructor"));
        QCOMPARE(QByteArray(e.what()),
                 QByteArray("Both args required for this expression. DB line 42, 13"));
    }
    QCOMPARE(op(9, num(0), nullptr)->evaluate(nullptr), 1);
}

void TstExpr::longListDestroysIteratively()
{
    auto head = num(0);
    TExpression* last = head.get();
    for (int i = 1; i < 100000; ++i) {
        last->setNext(num(i));
        last = last->next();
    }
    head->append(num(-5));
    QCOMPARE(last->next()->evaluate(nullptr), -5);
    head.reset();

    auto table = std::make_unique<StrCond>(2, 0, "x", nullptr, 0);
    StrCond* tail = table.get();
    for (uint32_t i = 1; i < 100000; ++i) {
        tail->append(std::make_unique<StrCond>(2, i, "x", nullptr, 0));
        tail = const_cast<StrCond*>(tail->next());
    }
    const StrCond copy(*table);
    QCOMPARE(QByteArray(copy.find(99999, nullptr)), QByteArray("x"));
}

// A left-deep chain (1+1+...+1) as long as the input: evaluation and destruction must not
// recurse along it. Mixed chains put a list, a negation and a right operand on the spine.
void TstExpr::deepChainsWithoutRecursion()
{
    constexpr int kTerms = 2000000;
    auto sum = num(1);
    for (int i = 1; i < kTerms; ++i)
        sum = op(TExpression::Add, std::move(sum), num(1));
    QCOMPARE(sum->evaluate(nullptr), kTerms);
    const auto negated = std::make_unique<TExpression>(TExpression::Not, std::move(sum), nullptr);
    QCOMPARE(negated->evaluate(nullptr), 0);

    auto mixed = num(0);
    for (int i = 1; i < kTerms; ++i) {
        auto right = op(TExpression::Mul, num(1), num(1));
        mixed = op(i % 3 ? TExpression::Add : TExpression::Sub, std::move(mixed), std::move(right));
        if (i % 1000 == 0)
            mixed->setNext(num(i));
    }
    // 2/3 of the steps add 1, 1/3 subtract 1.
    QCOMPARE(mixed->evaluate(nullptr), 666667);
    mixed.reset();

    // An absent operand anywhere on the spine gives 0 from there up, as in the short form.
    auto absent = op(TExpression::Add, num(-1), num(1));
    for (int i = 0; i < 100; ++i)
        absent = op(TExpression::Add, std::move(absent), num(1));
    QCOMPARE(absent->evaluate(nullptr), 100);
}

void TstExpr::strCond_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("isError");
    QTest::newRow("5 takes the first") << 5u << QByteArray("five") << 0;
    QTest::newRow("4 takes the second") << 4u << QByteArray("small") << 1;
    QTest::newRow("12 takes the third") << 12u << QByteArray("big") << 0;
    QTest::newRow("largest value takes the third, unsigned")
        << 0xFFFFFFFFu << QByteArray("big") << 0;
    QTest::newRow("3 is below 10 and not above 3") << 3u << QByteArray("small") << 1;
}

void TstExpr::strCond()
{
    QFETCH(uint, value);
    QFETCH(QByteArray, text);
    QFETCH(int, isError);
    auto big = std::make_unique<StrCond>(4, 3, "big", nullptr, 0);
    auto small = std::make_unique<StrCond>(3, 10, "small", std::move(big), 1);
    const StrCond table(2, 5, "five", std::move(small), 0);
    int err = -7;
    QCOMPARE(QByteArray(table.find(value, &err)), text);
    QCOMPARE(err, isError);
    const StrCond copy(table);
    err = -7;
    QCOMPARE(QByteArray(copy.find(value, &err)), text);
    QCOMPARE(err, isError);

    StrCond only(2, 1, "one", nullptr, 1);
    err = -7;
    QCOMPARE(only.find(value, &err), nullptr);
    QCOMPARE(err, 0);
    QVERIFY(StrCond(1, 0, "", nullptr, 0).match(value));
    QVERIFY(!StrCond(7, 0, "", nullptr, 0).match(value));
}

void TstExpr::strCondCopyAndIndex()
{
    // A long "=" run with a duplicate value, then range entries: first match wins.
    auto table = std::make_unique<StrCond>(2, 0, "e0", nullptr, 0);
    for (uint32_t v = 1; v < 256; ++v)
        table->append(std::make_unique<StrCond>(2, v, "e" + std::to_string(v), nullptr, v % 2));
    table->append(std::make_unique<StrCond>(2, 7, "dup7", nullptr, 0));
    table->append(std::make_unique<StrCond>(3, 1000, "below1000", nullptr, 1));
    int err = -1;
    QCOMPARE(QByteArray(table->find(7, &err)), QByteArray("e7"));
    QCOMPARE(err, 1);
    QCOMPARE(QByteArray(table->find(999, &err)), QByteArray("below1000"));
    QCOMPARE(table->find(5000, &err), nullptr);
    // An entry appended after a lookup is seen by the next one.
    table->append(std::make_unique<StrCond>(1, 0, "any", nullptr, 0));
    QCOMPARE(QByteArray(table->find(5000, &err)), QByteArray("any"));
    QCOMPARE(err, 0);
    const StrCond copy(*table);
    QCOMPARE(QByteArray(copy.find(9, &err)), QByteArray("e9"));
    QCOMPARE(err, 1);
    QCOMPARE(QByteArray(copy.find(8, &err)), QByteArray("e8"));
    QCOMPARE(err, 0);
}

void TstExpr::complexIdAndRange()
{
    TComplexId id(300, 301);
    QCOMPARE(id.count(), 2);
    for (int i = 0; i < 30; ++i)
        id.append(400 + i);
    QCOMPARE(id.count(), 32);
    QCOMPARE(id.id(31), 429);
    QCOMPARE(id.id(32), -1);
    try {
        id.append(1);
        QFAIL("no throw");
    } catch (const TError& e) {
        QCOMPARE(QByteArray(e.where()), QByteArray("TComplexId constructor"));
        QCOMPARE(QByteArray(e.what()), QByteArray("Array limit exceeded"));
    }
    QCOMPARE(id.count(), 32);
    const TValueRange r(9, 2);
    QCOMPARE(r.lower(), 2u);
    QCOMPARE(r.upper(), 9u);
    const TValueRange big(0xFFFFFFFFu, 1);
    QCOMPARE(big.lower(), 1u);
    QCOMPARE(big.upper(), 0xFFFFFFFFu);
}

QTEST_APPLESS_MAIN(TstExpr)
#include "tst_expr.moc"
