// CCS7::FilterMessage on FISU, IAM, ACM and RLC with every ISUP key set, and CCS7::Decode
// of FISU, LSSU and COO as a baseline. A replaced operator new counts heap allocations;
// the "allocs/call" counter of FilterMessage should stay 0.

#include "ccs7.h"
#include "ss7filter.h"

#include "db/loaddb.h"
#include "error.h"
#include "layer.h"
#include "listing.h"
#include "tree.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<uint64_t> g_allocations{0};
}

// Not inlined, so that the compiler pairs each delete with its new.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<uint8_t>;

// Frames as captured, without flags and check bits (Q.703/Q.704/Q.763).
const Bytes kFisu = {0x85, 0x86, 0x00};
const Bytes kLssu = {0x85, 0x86, 0x01, 0x03};
// COO, FSN 5, DPC 200, OPC 100, SLS 5.
const Bytes kCoo = {0x85, 0x86, 0x07, 0x80, 0xc8, 0x00, 0x19, 0x50, 0x11, 0x05};
// IAM on CIC 7, 200 -> 100: NCI, FCI, CPC, TMR, CdPN 1234567890 (even), then the
// optional part: CgPN 5551234 (odd), a 1-octet parameter, end.
const Bytes kIam = {0x85, 0x86, 0x23, 0x85, 0xc8, 0x00, 0x19, 0x10, 0x07, 0x00, 0x01,
                    0x00, 0x20, 0x01, 0x0a, 0x00, 0x02, 0x09, 0x07, 0x03, 0x10, 0x21,
                    0x43, 0x65, 0x87, 0x09, 0x0a, 0x06, 0x83, 0x10, 0x55, 0x15, 0x32,
                    0x04, 0x31, 0x01, 0x00, 0x00};
// ACM on CIC 7, 100 -> 200: BCI, no optional part.
const Bytes kAcm = {0x85, 0x86, 0x0b, 0x85, 0x64, 0x00, 0x32, 0x10,
                    0x07, 0x00, 0x06, 0x16, 0x14, 0x00};
// RLC on CIC 7, 100 -> 200.
const Bytes kRlc = {0x85, 0x86, 0x09, 0x85, 0x64, 0x00, 0x32, 0x10, 0x07, 0x00, 0x10, 0x00};

// The MTP and ISUP descriptions of the codec; the filter's test descriptions when they
// are missing or do not load.
std::unique_ptr<ss7::CCS7> loadRoot()
{
    const std::vector<std::string> real = {"mtp2.db", "mtp3.db", "isup.db"};
    try {
        auto root = std::make_unique<ss7::CCS7>();
        for (const std::string& f : real) {
            const std::string path = std::string(SS7_DESCRIPTIONS "/") + f;
            if (!std::filesystem::exists(path))
                throw engine::TError(0, "ss7_filter_bench", "missing " + path);
            engine::LoadDB(path.c_str(), root.get(), 0, nullptr);
        }
        return root;
    } catch (const engine::TError& e) {
        std::fprintf(stderr, "ss7_filter_bench: test descriptions (%s)\n", e.what());
    }
    auto root = std::make_unique<ss7::CCS7>();
    for (const char* f : {"filter_mtp.db", "filter_isup.db"})
        engine::LoadDB((std::string(SS7_TEST_DATA "/") + f).c_str(), root.get(), 0, nullptr);
    return root;
}

struct Stack {
    std::unique_ptr<ss7::CCS7> owner = loadRoot();
    ss7::CCS7& root = *owner;
};

Stack& stack()
{
    static Stack s;
    return s;
}

struct Decoded {
    std::unique_ptr<engine::TSummaryRow> row = std::make_unique<engine::TSummaryRow>();
    std::unique_ptr<engine::LevelMessage> level = std::make_unique<engine::LevelMessage>(row.get());
    std::unique_ptr<engine::TLayerNode> layers;

    explicit Decoded(const Bytes& frame)
    {
        engine::CTree* tree = nullptr;
        engine::TLayerNode* raw = nullptr;
        stack().root.Decode(frame.data(), int32_t(frame.size()), level.get(), &tree, nullptr, &raw);
        layers.reset(raw);
    }
};

// Every key of the ISUP filter set, matching the IAM's call.
void setEveryKey(ss7::LSCCS7Filter& f)
{
    f.BindNames(&stack().root);
    f.setPattern(f.niPattern, "0,2");
    f.setPattern(f.opcPattern, "100,3??");
    f.setPattern(f.dpcPattern, "2*");
    f.setPattern(f.cicPattern, "20?,7");
    f.setCallingNumber("555*");
    f.setCalledNumber("12345*");
    f.messageSwitches.fill(0);
    for (int t : {1, 6, 9, 12, 16})
        f.messageSwitches[std::size_t(t)] = 1;
    f.isupFilterUsed = 1;
    f.noAddressFilter = 0;
    f.swapPointCodes = 1;
    f.showUnknown = 0;
}

void filterMessage(benchmark::State& state, const Bytes& frame)
{
    ss7::LSCCS7Filter filter;
    setEveryKey(filter);
    const Decoded iam(kIam);
    const Decoded decoded(frame);
    auto& root = stack().root;
    // The IAM opens the call on its CIC first.
    root.FilterMessage(kIam.data(), int32_t(kIam.size()), &filter, iam.layers.get());

    int64_t passed = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        passed += root.FilterMessage(frame.data(), int32_t(frame.size()), &filter,
                                     decoded.layers.get()) != 0;
        benchmark::DoNotOptimize(filter.callTable[7]);
    }
    const uint64_t allocations = g_allocations.load() - before;
    state.counters["allocs/call"] =
        benchmark::Counter(double(allocations) / double(std::max<int64_t>(1, state.iterations())));
    state.counters["passed"] =
        benchmark::Counter(double(passed) / double(std::max<int64_t>(1, state.iterations())));
}

void decode(benchmark::State& state, const Bytes& frame)
{
    auto& root = stack().root;
    engine::TSummaryRow row;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        engine::LevelMessage level(&row);
        engine::CTree* tree = nullptr;
        engine::TLayerNode* raw = nullptr;
        root.Decode(frame.data(), int32_t(frame.size()), &level, &tree, nullptr, &raw);
        std::unique_ptr<engine::TLayerNode> layers(raw);
        benchmark::DoNotOptimize(layers.get());
    }
    const uint64_t allocations = g_allocations.load() - before;
    state.counters["allocs/call"] =
        benchmark::Counter(double(allocations) / double(std::max<int64_t>(1, state.iterations())));
}

BENCHMARK_CAPTURE(filterMessage, FISU, kFisu);
BENCHMARK_CAPTURE(filterMessage, IAM, kIam);
BENCHMARK_CAPTURE(filterMessage, ACM, kAcm);
BENCHMARK_CAPTURE(filterMessage, RLC, kRlc);
BENCHMARK_CAPTURE(decode, FISU, kFisu);
BENCHMARK_CAPTURE(decode, LSSU, kLssu);
BENCHMARK_CAPTURE(decode, COO, kCoo);

} // namespace

int main(int argc, char** argv)
{
    // ZR_BENCH_SMALL=1 (the smoke run): a short minimum time, unless one is given.
    std::vector<char*> args(argv, argv + argc);
    static char smallTime[] = "--benchmark_min_time=0.001";
    const char* small = std::getenv("ZR_BENCH_SMALL");
    if (small && std::string(small) == "1")
        args.push_back(smallTime);
    int n = int(args.size());
    try {
        stack();
    } catch (const engine::TError& e) {
        std::fprintf(stderr, "ss7_filter_bench: %s: %s\n", e.where(), e.what());
        return 1;
    }
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
