#include "attribute.h"
#include "bitio.h"
#include "bitset.h"
#include "container.h"
#include "field.h"
#include "listing.h"
#include "protocol.h"
#include "strcond.h"
#include "tree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace engine;

namespace {

constexpr int32_t kFrame = 300;

struct Access {
    int32_t position;
    int32_t width;
};

std::vector<Access> accesses()
{
    std::mt19937 rng(5);
    std::vector<Access> out(4096);
    for (Access& a : out) {
        a.width = int32_t(rng() % 32) + 1;
        a.position = int32_t(rng() % uint32_t(kFrame * 8 - a.width + 1));
    }
    return out;
}

std::vector<uint8_t> randomFrame(std::size_t n)
{
    std::mt19937 rng(9);
    std::vector<uint8_t> f(n);
    for (auto& o : f)
        o = uint8_t(rng());
    return f;
}

void BM_ReadBits(benchmark::State& state, int order)
{
    const auto frame = randomFrame(kFrame);
    const auto list = accesses();
    std::size_t i = 0;
    for (auto _ : state) {
        const Access& a = list[i++ & 4095];
        benchmark::DoNotOptimize(readBits(order, frame.data(), kFrame, a.position, a.width));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WriteBits(benchmark::State& state, int order)
{
    auto frame = randomFrame(kFrame);
    const auto list = accesses();
    std::size_t i = 0;
    for (auto _ : state) {
        const Access& a = list[i & 4095];
        writeBits(order, frame.data(), kFrame, a.position, a.width, uint32_t(i));
        ++i;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// MAIN of 40 fields of widths 1-16, one of them a STRING field with a 16-entry table.
struct FieldProtocol {
    TProtocol protocol{"BENCH", 1, "BENCH", nullptr, nullptr};
    std::vector<uint8_t> frame;
    FieldProtocol()
    {
        const int mainId = protocol.addDeclaredName("MAIN");
        auto main = std::make_unique<TContainer>(&protocol, "", mainId, false, true, 0, nullptr);
        int32_t bits = 0;
        for (int i = 0; i < 40; ++i) {
            FieldSpec s;
            s.width = i % 16 + 1;
            s.format = i == 7 ? Field::String : (i % 2 ? Field::Hex : Field::Dec);
            s.name = "F" + std::to_string(i);
            s.text = "Field number " + std::to_string(i);
            s.id = protocol.addDeclaredName(s.name);
            bits += s.width;
            auto f = std::make_unique<Field>(&protocol, s);
            if (i == 7) {
                auto table = std::make_unique<StrCond>(StrCond::Equal, 0, "Value 0", nullptr, 0);
                for (uint32_t v = 1; v < 16; ++v)
                    table->append(std::make_unique<StrCond>(StrCond::Equal, v,
                                                            "Value " + std::to_string(v), nullptr, 0));
                f->setValueTable(std::move(table));
            }
            main->addSubcomponent(s.id, nullptr);
            protocol.AddComponent(std::move(f));
        }
        protocol.AddComponent(std::move(main));
        frame = randomFrame(std::size_t((bits + 7) / 8));
    }
};

void BM_ContainerDecode(benchmark::State& state, bool listing)
{
    FieldProtocol p;
    for (auto _ : state) {
        TSummaryRow row;
        LevelMessage level(&row);
        CTree tree(&p.protocol);
        int32_t pos = 0;
        benchmark::DoNotOptimize(p.protocol.decodeMessage(p.frame.data(), int32_t(p.frame.size()),
                                                          listing ? &level : nullptr, &tree, &pos,
                                                          nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

// A set of 30 tagged elements, each with a length octet and one value octet.
void BM_SetDecode(benchmark::State& state, int)
{
    TProtocol p("BENCH", 1, "BENCH", nullptr, nullptr);
    auto field = [&](const char* name) {
        FieldSpec s;
        s.name = name;
        s.text = name;
        s.id = p.addDeclaredName(name);
        p.AddComponent(std::make_unique<Field>(&p, s));
        return s.id;
    };
    const int tag = field("Tag");
    const int len = field("Len");
    const int mainId = p.addDeclaredName("MAIN");
    auto set = std::make_unique<TSet>(&p, mainId, tag, "");
    for (int i = 1; i <= 30; ++i) {
        const int id = field(("E" + std::to_string(i)).c_str());
        auto a = TAttribute::tag(-1, std::make_unique<TConstExpr>(i));
        a->append(TAttribute::withExpression(TAttribute::Optional, nullptr));
        a->append(TAttribute::lengthIdent(len));
        set->addSubcomponent(id, std::move(a));
    }
    p.AddComponent(std::move(set));
    std::vector<uint8_t> frame;
    for (int i = 1; i <= 30; ++i) {
        frame.push_back(uint8_t(i));
        frame.push_back(1);
        frame.push_back(uint8_t(i * 7));
    }
    for (auto _ : state) {
        CTree tree(&p);
        int32_t pos = 0;
        benchmark::DoNotOptimize(
            p.decodeMessage(frame.data(), int32_t(frame.size()), nullptr, &tree, &pos, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 30);
}

void BM_AddAsHex(benchmark::State& state)
{
    TProtocol p("BENCH", 1, "BENCH", nullptr, nullptr);
    const auto frame = randomFrame(kFrame);
    for (auto _ : state) {
        TSummaryRow row;
        LevelMessage level(&row);
        int32_t pos = 0;
        p.addAsHex(frame.data(), kFrame, &pos, -1, &level, 0, nullptr, 0);
        benchmark::DoNotOptimize(level.list(0));
    }
    state.SetItemsProcessed(state.iterations() * kFrame);
}

} // namespace

BENCHMARK_CAPTURE(BM_ReadBits, LSB, 1);
BENCHMARK_CAPTURE(BM_ReadBits, MSB, 2);
BENCHMARK_CAPTURE(BM_WriteBits, LSB, 1);
BENCHMARK_CAPTURE(BM_WriteBits, MSB, 2);
BENCHMARK_CAPTURE(BM_ContainerDecode, NoLevel, false);
BENCHMARK_CAPTURE(BM_ContainerDecode, Listing, true);
BENCHMARK_CAPTURE(BM_SetDecode, NoLevel, 0);
BENCHMARK(BM_AddAsHex);
