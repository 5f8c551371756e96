#include "component.h"
#include "expr.h"
#include "listing.h"
#include "protocol.h"
#include "strcond.h"
#include "tree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace engine;

namespace {

class BenchComponent : public TComponent {
public:
    BenchComponent(TProtocol* p, int id) : TComponent(p, FieldClass, id) {}
    int32_t decode(const uint8_t*, int32_t, int32_t*, LevelMessage*, CTree*,
                   const TAttribute*) override
    {
        return 0;
    }
    int kind() const override { return 0; }
};

// Names A, B, C and a filler X, each with a component.
struct Proto {
    TProtocol protocol{"BENCH", 1, "BENCH", nullptr, nullptr};
    int a, b, c, x;
    Proto()
    {
        a = add("A");
        b = add("B");
        c = add("C");
        x = add("X");
    }
    int add(const char* name)
    {
        const int id = protocol.addDeclaredName(name);
        protocol.AddComponent(std::make_unique<BenchComponent>(&protocol, id));
        return id;
    }
};

// Fills t with 399 entries, the wanted one first or last; returns its index.
int fill(CTree& t, int filler, int wanted, bool last)
{
    int index = -1;
    for (int i = 0; i < 399; ++i) {
        const bool here = last ? i == 398 : i == 0;
        const int k = t.AddComponent(here ? wanted : filler, uint32_t(i));
        if (here)
            index = k;
    }
    return index;
}

struct DeepTree {
    Proto p;
    CTree top{&p.protocol};
    explicit DeepTree(bool last)
    {
        CTree* t1 = top.CreateBranchByTreeId(fill(top, p.x, p.a, last));
        CTree* t2 = t1->CreateBranchByTreeId(fill(*t1, p.x, p.b, last));
        fill(*t2, p.x, p.c, last);
    }
};

void BM_CTree_GetValueByPath(benchmark::State& state, bool last)
{
    const DeepTree d(last);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.top.GetValueByPath("A.B.C"));
}

void BM_CTree_GetValueByIds(benchmark::State& state, bool last)
{
    const DeepTree d(last);
    const std::vector<int> ids = d.top.ParsePath("A.B.C");
    for (auto _ : state)
        benchmark::DoNotOptimize(d.top.GetValueByPath(std::span<const int>(ids)));
}

void BM_ParsePath(benchmark::State& state)
{
    TProtocol p("BENCH", 1, "BENCH", nullptr, nullptr);
    for (int i = 0; i < 2400; ++i)
        p.addDeclaredName("fName" + std::to_string(i));
    const CTree t(&p);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.ParsePath("fName2397.fName1200.fName2399"));
}

void BM_Expr_Evaluate(benchmark::State& state)
{
    Proto p;
    CTree t(&p.protocol);
    for (int i = 0; i < 44; ++i)
        t.AddComponent(p.x, uint32_t(i));
    for (int i = 0; i < 3; ++i)
        t.CreateBranchByTreeId(t.AddComponent(p.a, uint32_t(i)))->AddComponent(p.b, 4);
    t.AddComponent(p.c, 7);
    t.AddComponent(p.x, 1);
    t.AddComponent(p.x, 2);
    auto path = std::make_unique<TComponentRef>(p.a, 2, false);
    path->join(std::make_unique<TComponentRef>(p.b, 0, false));
    auto sum = std::make_unique<TExpression>(TExpression::Add, std::move(path),
                                             std::make_unique<TConstExpr>(3));
    const TExpression e(TExpression::Equal, std::move(sum),
                        std::make_unique<TComponentRef>(p.c, 0, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(e.evaluate(&t));
}

void BM_StrCond_Find(benchmark::State& state)
{
    auto table = std::make_unique<StrCond>(StrCond::Equal, 0, "v0", nullptr, 0);
    for (uint32_t v = 1; v < 256; ++v)
        table->append(std::make_unique<StrCond>(StrCond::Equal, v, "v" + std::to_string(v),
                                                nullptr, 0));
    std::mt19937 rng(7);
    std::vector<uint32_t> values(4096);
    for (uint32_t& v : values)
        v = rng() % 300;
    std::size_t i = 0;
    int err = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->find(values[i], &err));
        i = (i + 1) & 4095;
    }
}

void BM_LevelMessage_AddLine(benchmark::State& state)
{
    const int lines = int(state.range(0));
    TSummaryRow row;
    for (auto _ : state) {
        LevelMessage level(&row);
        for (int i = 0; i < lines; ++i)
            benchmark::DoNotOptimize(level.addLine(0, "      0 ....1001 Message type.................. 9 Dec"));
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_CTree_EmptyBranch(benchmark::State& state)
{
    Proto p;
    CTree t(&p.protocol);
    t.AddComponent(p.a, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.CreateBranchByTreeId(0));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("BM_CTree_GetValueByPath/last", BM_CTree_GetValueByPath, true);
    benchmark::RegisterBenchmark("BM_CTree_GetValueByPath/first", BM_CTree_GetValueByPath, false);
    benchmark::RegisterBenchmark("BM_CTree_GetValueByIds/last", BM_CTree_GetValueByIds, true);
    benchmark::RegisterBenchmark("BM_ParsePath", BM_ParsePath);
    benchmark::RegisterBenchmark("BM_Expr_Evaluate", BM_Expr_Evaluate);
    benchmark::RegisterBenchmark("BM_StrCond_Find", BM_StrCond_Find);
    benchmark::RegisterBenchmark("BM_LevelMessage_AddLine", BM_LevelMessage_AddLine)
        ->Arg(10)
        ->Arg(10000);
    benchmark::RegisterBenchmark("BM_CTree_EmptyBranch", BM_CTree_EmptyBranch);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
