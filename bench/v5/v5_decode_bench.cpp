// v5_decode_bench: frames through the installed v5codec.so's decoder, each followed by
// the three getField calls, as the monitor does; with the filter off and on (every
// list set). Also the heap allocations of typical decodes (a PSTN SIGNAL with two
// elements, an RR) and the resident set size after 10 000 frames and after the whole
// corpus.
//
//   v5_decode_bench [--corpus FILE.pcap] [benchmark options]
//
// Without --corpus (and under ZR_BENCH_SMALL=1) it decodes a small built-in corpus.

#include "CodecBench.h"
#include "v5frames.h"

#include <benchmark/benchmark.h>

#include <QString>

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

// Allocations of one frame's decode and of its fields, after a warm-up decode.
void typicalAllocations(benchmark::State& state, Codec::Decoder& d, const v5frames::Bytes& frame)
{
    d.decode(frame.data(), unsigned(frame.size()));
    const zrbench::Allocations a = zrbench::measureAllocations(state, d, frame);
    const double iterations = double(state.iterations());
    state.counters["allocs_per_decode"] = double(a.decodeAllocs) / iterations;
    // At most 1: the returned text's data.
    state.counters["heap_blocks_per_getField"] =
        double(a.fieldBlocks) / iterations / double(zrbench::codecBench().fields);
}

const v5frames::Bytes& typicalSignal()
{
    static const v5frames::Bytes f =
        v5frames::iFrame("SIGNAL", v5frames::Pstn, 1, 1, 17, 2, {{0x00, {0x81}}, {0x03, {0x84}}}).bytes;
    return f;
}

const v5frames::Bytes& typicalRR()
{
    static const v5frames::Bytes f = v5frames::sFrame(v5frames::Pstn, v5frames::SType::RR, 3, 1).bytes;
    return f;
}

void BM_TypicalSignalFilterOff(benchmark::State& state)
{
    typicalAllocations(state, *zrbench::codecBench().plain, typicalSignal());
}
BENCHMARK(BM_TypicalSignalFilterOff);

void BM_TypicalSignalFilterOn(benchmark::State& state)
{
    typicalAllocations(state, *zrbench::codecBench().filtered, typicalSignal());
}
BENCHMARK(BM_TypicalSignalFilterOn);

void BM_TypicalRRFilterOff(benchmark::State& state)
{
    typicalAllocations(state, *zrbench::codecBench().plain, typicalRR());
}
BENCHMARK(BM_TypicalRRFilterOff);

void BM_TypicalRRFilterOn(benchmark::State& state)
{
    typicalAllocations(state, *zrbench::codecBench().filtered, typicalRR());
}
BENCHMARK(BM_TypicalRRFilterOn);

void BM_ResidentSet(benchmark::State& state)
{
    zrbench::residentSet(state);
}
BENCHMARK(BM_ResidentSet)->Iterations(1)->Unit(benchmark::kMillisecond);

bool setUp(const QString& corpus, QString* error)
{
    zrbench::CodecBench& b = zrbench::codecBench();
    b.fields = 3;
    return zrbench::loadCorpus(corpus, v5frames::findMix("bench")->build, error) &&
           zrbench::findInstalledCodec(QStringLiteral("V5"), error) &&
           zrbench::newDecoders(*b.info,
                                {{"v5lap_subsystems", "0,1,3"}, {"v5ptstn_messages", "0,2,3,8"},
                                 {"v5control_messages", "16"}, {"v5protection_messages", "24"},
                                 {"v5bcc_messages", "32"}, {"v5link_control_messages", "48"},
                                 {"v5_showl2", "1"}},
                                error);
}

} // namespace

int main(int argc, char** argv)
{
    return zrbench::runCodecBench(argc, argv, "v5_decode_bench", setUp);
}
