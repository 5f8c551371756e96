// dss_decode_bench: frames through the installed dsscodec.so's "DSS1/PRI" decoder, each
// followed by the eight getField calls, as the monitor does; with the filter off and on
// (tei and a called-number pattern, so that call tracking runs). Also the heap
// allocations of one typical SETUP's and DISCONNECT's decode and fields, and the
// resident set size after 10 000 frames and after the whole corpus.
//
//   dss_decode_bench [--corpus FILE.pcap] [benchmark options]
//
// Without --corpus (and under ZR_BENCH_SMALL=1) it decodes a small built-in corpus.

#include "CodecBench.h"
#include "VariantTuning.h"

#include "dsscorpus.h"
#include "dssframes.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

namespace f = dssframes;
using dssframes::operator+;

void BM_DecodeFilterOff(benchmark::State& state) { zrbench::decodeCorpus(state, *zrbench::codecBench().plain); }
BENCHMARK(BM_DecodeFilterOff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeFilterOn(benchmark::State& state) { zrbench::decodeCorpus(state, *zrbench::codecBench().filtered); }
BENCHMARK(BM_DecodeFilterOn)->Unit(benchmark::kMillisecond)->UseRealTime();

f::Bytes typicalSetup()
{
    return f::iFrame({0, 0, 0}, 1, 1, 0,
                     f::q931({2, 0, 0x0123}, f::mt::SETUP,
                             f::sendingComplete() + f::bearerSpeech() + f::channelId(7) +
                                 f::callingNumber("5551234", true) + f::calledNumber("1234567")));
}

f::Bytes typicalDisconnect()
{
    return f::iFrame({0, 1, 0}, 2, 2, 0, f::q931({2, 1, 0x0123}, f::mt::DISCONNECT, f::cause(16)));
}

void BM_TypicalSetupAllocations(benchmark::State& state)
{
    zrbench::countAllocations(state, *zrbench::codecBench().plain, typicalSetup());
}
BENCHMARK(BM_TypicalSetupAllocations);

void BM_TypicalDisconnectAllocations(benchmark::State& state)
{
    zrbench::countAllocations(state, *zrbench::codecBench().plain, typicalDisconnect());
}
BENCHMARK(BM_TypicalDisconnectAllocations);

void BM_ResidentSet(benchmark::State& state) { zrbench::residentSet(state); }
BENCHMARK(BM_ResidentSet)->Iterations(1)->Unit(benchmark::kMillisecond);

bool setUp(const QString& corpus, QString* error)
{
    zrbench::CodecBench& b = zrbench::codecBench();
    b.fields = 8;
    if (!zrbench::loadCorpus(corpus, f::findMix("bench")->build, error) ||
        !zrbench::findInstalledCodec(QStringLiteral("DSS1/PRI"), error))
        return false;
    // The filter's spec-none stage passes through tuned variants, as in a link group.
    b.tuned = Codec::tuneCodecSpecs(b.info, QString(), error);
    return b.tuned && zrbench::newDecoders(*b.tuned, {{"tei", "0"}, {"cdpn", "1*,2*,3*,4*,5*"}}, error);
}

} // namespace

int main(int argc, char** argv)
{
    return zrbench::runCodecBench(argc, argv, "dss_decode_bench", setUp);
}
