// dss_decode_bench: frames through the installed dsscodec.so's "DSS1/PRI" decoder, each
// followed by the eight getField calls, as the monitor does; with the filter off and on
// (tei and a called-number pattern, so that call tracking runs). Also the heap
// allocations of one typical SETUP's and DISCONNECT's decode and fields, and the
// resident set size after 10 000 frames and after the whole corpus.
//
//   dss_decode_bench [--corpus FILE.pcap] [benchmark options]
//
// Without --corpus (and under ZR_BENCH_SMALL=1) it decodes a small built-in corpus.

#include "AllocCounter.h"
#include "Decoder.h"
#include "DumpTool.h"
#include "PcapReader.h"
#include "ResidentSet.h"
#include "VariantTuning.h"

#include "dsscorpus.h"
#include "dssframes.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace f = dssframes;
using dssframes::operator+;

constexpr uint32_t kSmallCorpus = 2000;
constexpr size_t kRssWarmup = 10000;
constexpr long kFields = 8;

struct Bench {
    std::vector<QByteArray> frames;
    std::unique_ptr<Codec::CodecInfo> tuned;
    std::unique_ptr<Codec::Decoder> plain;
    std::unique_ptr<Codec::Decoder> filtered;
};

Bench& bench()
{
    static Bench b;
    return b;
}

void decodeWithFields(Codec::Decoder& d, const QByteArray& frame)
{
    benchmark::DoNotOptimize(d.decode(frame.constData(), unsigned(frame.size())));
    for (long key = 0; key < kFields; ++key) {
        QString v = d.getField(key);
        benchmark::DoNotOptimize(v);
    }
}

void decodeCorpus(benchmark::State& state, Codec::Decoder& d)
{
    const std::vector<QByteArray>& frames = bench().frames;
    for (auto _ : state)
        for (const QByteArray& fr : frames)
            decodeWithFields(d, fr);
    const double n = double(state.iterations()) * double(frames.size());
    state.SetItemsProcessed(int64_t(n));
    state.counters["frames_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

void BM_DecodeFilterOff(benchmark::State& state) { decodeCorpus(state, *bench().plain); }
BENCHMARK(BM_DecodeFilterOff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeFilterOn(benchmark::State& state) { decodeCorpus(state, *bench().filtered); }
BENCHMARK(BM_DecodeFilterOn)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap allocations per decode and per getField of one frame.
void allocations(benchmark::State& state, const f::Bytes& frame)
{
    Codec::Decoder& d = *bench().plain;
    uint64_t decodeAllocs = 0;
    uint64_t fieldAllocs = 0;
    uint64_t fieldBlocks = 0;
    for (auto _ : state) {
        zrbench::startCounting();
        const bool ok = d.decode(frame.data(), unsigned(frame.size()));
        decodeAllocs += zrbench::stopCounting().allocations;
        benchmark::DoNotOptimize(ok);
        for (long key = 0; key < kFields; ++key) {
            zrbench::startCounting();
            QString v = d.getField(key);
            const zrbench::AllocCount field = zrbench::stopCounting();
            benchmark::DoNotOptimize(v);
            fieldAllocs += field.allocations;
            fieldBlocks += field.heapBlocks;
        }
    }
    const double iterations = double(state.iterations());
    state.counters["allocs_per_decode"] = double(decodeAllocs) / iterations;
    state.counters["allocs_per_getField"] = double(fieldAllocs) / iterations / double(kFields);
    state.counters["heap_blocks_per_getField"] = double(fieldBlocks) / iterations / double(kFields);
}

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

void BM_TypicalSetupAllocations(benchmark::State& state) { allocations(state, typicalSetup()); }
BENCHMARK(BM_TypicalSetupAllocations);

void BM_TypicalDisconnectAllocations(benchmark::State& state) { allocations(state, typicalDisconnect()); }
BENCHMARK(BM_TypicalDisconnectAllocations);

void BM_ResidentSet(benchmark::State& state)
{
    const std::vector<QByteArray>& frames = bench().frames;
    Codec::Decoder& d = *bench().filtered;
    const size_t total = std::max<size_t>(frames.size(), 2 * kRssWarmup);
    long after10k = 0;
    long afterAll = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < total; ++i) {
            decodeWithFields(d, frames[i % frames.size()]);
            if (i + 1 == kRssWarmup)
                after10k = zrbench::residentSetKb();
        }
        afterAll = zrbench::residentSetKb();
    }
    state.counters["frames"] = double(total);
    state.counters["rss_kb_after_10000"] = double(after10k);
    state.counters["rss_kb_after_all"] = double(afterAll);
}
BENCHMARK(BM_ResidentSet)->Iterations(1)->Unit(benchmark::kMillisecond);

bool setUp(const QString& corpus)
{
    Bench& b = bench();
    QString error;
    if (corpus.isEmpty()) {
        for (const f::NamedFrame& fr : f::findMix("bench")->build({kSmallCorpus, 1}))
            b.frames.emplace_back(reinterpret_cast<const char*>(fr.bytes.data()), qsizetype(fr.bytes.size()));
    } else {
        PcapFrames pcap;
        if (!readPcap(corpus, &pcap, &error)) {
            std::fprintf(stderr, "dss_decode_bench: %s\n", qPrintable(error));
            return false;
        }
        b.frames.assign(pcap.frames.begin(), pcap.frames.end());
    }
    if (b.frames.empty()) {
        std::fprintf(stderr, "dss_decode_bench: no frames\n");
        return false;
    }
    const Codec::CodecInfo* info = zrtool::findCodec(QStringLiteral(ZR_CODEC_DIR), QStringLiteral("DSS1/PRI"), &error);
    if (info) {
        b.plain = zrtool::newReadyDecoder(*info, &error);
        // The filter's spec-none stage passes through tuned variants, as in a link group.
        b.tuned = Codec::tuneCodecSpecs(info, QString(), &error);
        if (b.plain && b.tuned)
            b.filtered = zrtool::newReadyDecoder(*b.tuned, &error);
    }
    if (!b.filtered || !b.filtered->filter()) {
        std::fprintf(stderr, "dss_decode_bench: %s\n", qPrintable(error.isEmpty() ? QStringLiteral("no filter") : error));
        return false;
    }
    Codec::Decoder::Filter* filter = b.filtered->filter();
    filter->enabled = true;
    filter->setField(QStringLiteral("tei"), QStringLiteral("0"));
    filter->setField(QStringLiteral("cdpn"), QStringLiteral("1*,2*,3*,4*,5*"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QString corpus;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) {
            corpus = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    const char* small = std::getenv("ZR_BENCH_SMALL");
    if (small && std::strcmp(small, "1") == 0)
        corpus.clear();
    if (!setUp(corpus))
        return 1;
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
