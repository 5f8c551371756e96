// sccp_decode_bench: frames through the installed sccpcodec.so's decoder, each followed
// by the ten getField calls, as the monitor does; with the filter off and on (every key
// set). Also the heap allocations of one typical MAP Begin's decode and fields, the
// resident set after 10 000 frames and after the whole corpus, and the time to create a
// decoder (the five descriptions loaded).
//
//   sccp_decode_bench [--corpus FILE.pcap] [benchmark options]
//
// Without --corpus (and under ZR_BENCH_SMALL=1) it decodes a small built-in corpus.

#include "CodecBench.h"
#include "sccpframes.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

namespace {

void BM_DecodeFilterOff(benchmark::State& state)
{
    zrbench::decodeCorpus(state, *zrbench::codecBench().plain);
}
BENCHMARK(BM_DecodeFilterOff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeFilterOn(benchmark::State& state)
{
    zrbench::decodeCorpus(state, *zrbench::codecBench().filtered);
}
BENCHMARK(BM_DecodeFilterOn)->Unit(benchmark::kMillisecond)->UseRealTime();

// A MAP Begin with GT addresses, an AARQ and an updateLocation invoke.
void BM_TypicalBeginAllocations(benchmark::State& state)
{
    zrbench::countAllocations(state, *zrbench::codecBench().plain, ss7frames::sccp::typicalBegin());
}
BENCHMARK(BM_TypicalBeginAllocations);

void BM_ResidentSet(benchmark::State& state)
{
    zrbench::residentSet(state);
}
BENCHMARK(BM_ResidentSet)->Iterations(1)->Unit(benchmark::kMillisecond);

// A new decoder: the five descriptions loaded into a root, the fields bound.
void BM_NewDecoder(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Codec::Decoder> d(zrbench::codecBench().info->newDecoder());
        benchmark::DoNotOptimize(d->isReady());
    }
}
BENCHMARK(BM_NewDecoder)->Unit(benchmark::kMillisecond);

bool setUp(const QString& corpus, QString* error)
{
    zrbench::CodecBench& b = zrbench::codecBench();
    b.fields = 10;
    const auto mix = [](const zrtool::MixOptions& o) { return ss7frames::sccp::benchMix(o.count, o.seed); };
    return zrbench::loadCorpus(corpus, mix, error) &&
           zrbench::findInstalledCodec(QStringLiteral("SS7/TCAP"), error) &&
           zrbench::newDecoders(*b.info,
                                {{"ni", "2"}, {"opc", "20?,100"}, {"dpc", "*"}, {"swap_pc", "1"},
                                 {"messages", "1,2,4,5,6,9,17"}, {"show_unknown_messages", "1"},
                                 {"tcap_messages", "0,1,2,3"}, {"show_unknown_tcap_messages", "1"},
                                 {"skip_fisu", "1"}},
                                error);
}

} // namespace

int main(int argc, char** argv)
{
    return zrbench::runCodecBench(argc, argv, "sccp_decode_bench", setUp);
}
