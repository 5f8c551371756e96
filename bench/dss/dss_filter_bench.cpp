// DSS::FilterMessage on RR, SETUP, DISCONNECT and RELEASE COMPLETE with tei, cic and
// both number patterns set (call tracking runs), and DSS::Decode of an RR as a baseline.
// The "allocs/call" counter of FilterMessage should stay 0.

#include "AllocCounter.h"

#include "dss.h"
#include "dssfilter.h"
#include "dssframes.h"

#include "db/loaddb.h"
#include "error.h"
#include "layer.h"
#include "listing.h"
#include "tree.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

namespace f = dssframes;
using dssframes::operator+;

std::unique_ptr<dss::DSS> g_root;
std::unique_ptr<dss::DssFilter> g_settings;

bool setUp()
{
    g_root = std::make_unique<dss::DSS>();
    try {
        for (const char* file : {"lapd.db", "dss1.db"})
            engine::LoadDB((std::string(DSS_DESCRIPTIONS "/") + file).c_str(), g_root.get(), 0, nullptr);
    } catch (const engine::TError& e) {
        std::fprintf(stderr, "dss_filter_bench: %s: %s\n", e.where(), e.what());
        return false;
    }
    g_settings = std::make_unique<dss::DssFilter>();
    g_settings->BindNames(g_root.get());
    g_settings->tei = 0;
    g_settings->callReference = 0x0123;
    g_settings->setCallingNumber("555*,?");
    g_settings->setCalledNumber("12*,4930*");
    g_settings->noFilter = 0;
    return true;
}

const f::Bytes kRr = f::sFrame({0, 0, 0}, f::SType::RR, 5, 1);
const f::Bytes kSetup = f::iFrame({0, 0, 0}, 1, 1, 0,
                                  f::q931({2, 0, 0x0123}, f::mt::SETUP,
                                          f::sendingComplete() + f::bearerSpeech() + f::channelId(7) +
                                              f::callingNumber("5551234", true) + f::calledNumber("1234567")));
const f::Bytes kDisconnect = f::iFrame({0, 1, 0}, 2, 2, 0, f::q931({2, 1, 0x0123}, f::mt::DISCONNECT, f::cause(16)));
const f::Bytes kReleaseComplete = f::iFrame({0, 1, 0}, 3, 3, 0, f::q931({2, 1, 0x0123}, f::mt::RELEASE_COMPLETE, {}));

void filterMessage(benchmark::State& state, const f::Bytes& frame)
{
    uint64_t allocations = 0;
    for (auto _ : state) {
        zrbench::startCounting();
        benchmark::DoNotOptimize(g_root->FilterMessage(frame.data(), int32_t(frame.size()), g_settings.get()));
        allocations += zrbench::stopCounting().allocations;
    }
    state.counters["allocs/call"] = double(allocations) / double(state.iterations());
}

void decode(benchmark::State& state, const f::Bytes& frame)
{
    uint64_t allocations = 0;
    for (auto _ : state) {
        zrbench::startCounting();
        engine::TSummaryRow row;
        engine::LevelMessage level(&row);
        engine::CTree* tree = nullptr;
        engine::TLayerNode* layers = nullptr;
        g_root->Decode(frame.data(), int32_t(frame.size()), &level, &tree, nullptr, &layers);
        std::unique_ptr<engine::TLayerNode> own(layers);
        allocations += zrbench::stopCounting().allocations;
    }
    state.counters["allocs/call"] = double(allocations) / double(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(filterMessage, RR, kRr);
BENCHMARK_CAPTURE(filterMessage, SETUP, kSetup);
BENCHMARK_CAPTURE(filterMessage, DISCONNECT, kDisconnect);
BENCHMARK_CAPTURE(filterMessage, RELEASE_COMPLETE, kReleaseComplete);
BENCHMARK_CAPTURE(decode, RR, kRr);

int main(int argc, char** argv)
{
    if (!setUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
