// v5_decode_bench: frames through the installed v5codec.so's decoder, each followed by
// the three getField calls, as the monitor does; with the filter off and on (every
// list set). Also the heap allocations of typical decodes (a PSTN SIGNAL with two
// elements, an RR) and of one FilterMessage call, and the resident set size after
// 10 000 frames and after the whole corpus.
//
//   v5_decode_bench [--corpus FILE.pcap] [benchmark options]
//
// Without --corpus (and under ZR_BENCH_SMALL=1) it decodes a small built-in corpus.

#include "AllocCounter.h"
#include "Decoder.h"
#include "DumpTool.h"
#include "PcapReader.h"
#include "ResidentSet.h"
#include "v5frames.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSmallCorpus = 2000;
constexpr size_t kRssWarmup = 10000;

struct Bench {
    std::vector<QByteArray> frames;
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
    for (long key = 0; key < 3; ++key) {
        QString v = d.getField(key);
        benchmark::DoNotOptimize(v);
    }
}

void decodeCorpus(benchmark::State& state, Codec::Decoder& d)
{
    const std::vector<QByteArray>& frames = bench().frames;
    for (auto _ : state) {
        for (const QByteArray& f : frames)
            decodeWithFields(d, f);
    }
    const double n = double(state.iterations()) * double(frames.size());
    state.SetItemsProcessed(int64_t(n));
    state.counters["frames_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

void BM_DecodeFilterOff(benchmark::State& state)
{
    decodeCorpus(state, *bench().plain);
}
BENCHMARK(BM_DecodeFilterOff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeFilterOn(benchmark::State& state)
{
    decodeCorpus(state, *bench().filtered);
}
BENCHMARK(BM_DecodeFilterOn)->Unit(benchmark::kMillisecond)->UseRealTime();

// Allocations of one frame's decode and of its three fields, after a warm-up decode.
void typicalAllocations(benchmark::State& state, Codec::Decoder& d, const v5frames::Bytes& frame)
{
    d.decode(frame.data(), unsigned(frame.size()));
    uint64_t decodeAllocs = 0;
    uint64_t fieldBlocks = 0;
    for (auto _ : state) {
        zrbench::startCounting();
        const bool ok = d.decode(frame.data(), unsigned(frame.size()));
        const zrbench::AllocCount decoded = zrbench::stopCounting();
        benchmark::DoNotOptimize(ok);
        decodeAllocs += decoded.allocations;
        for (long key = 0; key < 3; ++key) {
            zrbench::startCounting();
            QString v = d.getField(key);
            const zrbench::AllocCount field = zrbench::stopCounting();
            benchmark::DoNotOptimize(v);
            fieldBlocks += field.heapBlocks;
        }
    }
    const double iterations = double(state.iterations());
    state.counters["allocs_per_decode"] = double(decodeAllocs) / iterations;
    // At most 1: the returned text's data.
    state.counters["heap_blocks_per_getField"] = double(fieldBlocks) / iterations / 3.0;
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
    typicalAllocations(state, *bench().plain, typicalSignal());
}
BENCHMARK(BM_TypicalSignalFilterOff);

void BM_TypicalSignalFilterOn(benchmark::State& state)
{
    typicalAllocations(state, *bench().filtered, typicalSignal());
}
BENCHMARK(BM_TypicalSignalFilterOn);

void BM_TypicalRRFilterOff(benchmark::State& state)
{
    typicalAllocations(state, *bench().plain, typicalRR());
}
BENCHMARK(BM_TypicalRRFilterOff);

void BM_TypicalRRFilterOn(benchmark::State& state)
{
    typicalAllocations(state, *bench().filtered, typicalRR());
}
BENCHMARK(BM_TypicalRRFilterOn);

// Resident set after the first 10 000 frames and after the whole run (the corpus
// repeated up to at least 20 000 frames).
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
        for (const v5frames::V5Frame& f : v5frames::benchFrames(kSmallCorpus, 1))
            b.frames.emplace_back(reinterpret_cast<const char*>(f.bytes.data()), qsizetype(f.bytes.size()));
    } else {
        PcapFrames pcap;
        if (!readPcap(corpus, &pcap, &error)) {
            std::fprintf(stderr, "v5_decode_bench: %s\n", qPrintable(error));
            return false;
        }
        b.frames.assign(pcap.frames.begin(), pcap.frames.end());
    }
    if (b.frames.empty()) {
        std::fprintf(stderr, "v5_decode_bench: no frames\n");
        return false;
    }
    const Codec::CodecInfo* info = zrtool::findCodec(QStringLiteral(ZR_CODEC_DIR), QStringLiteral("V5"), &error);
    if (info) {
        b.plain = zrtool::newReadyDecoder(*info, &error);
        if (b.plain)
            b.filtered = zrtool::newReadyDecoder(*info, &error);
    }
    if (!b.filtered || !b.filtered->filter()) {
        std::fprintf(stderr, "v5_decode_bench: %s\n",
                     qPrintable(error.isEmpty() ? QStringLiteral("no filter") : error));
        return false;
    }
    Codec::Decoder::Filter* filter = b.filtered->filter();
    filter->enabled = true;
    const char* const keys[][2] = {
        {"v5lap_subsystems", "0,1,3"}, {"v5ptstn_messages", "0,2,3,8"}, {"v5control_messages", "16"},
        {"v5protection_messages", "24"}, {"v5bcc_messages", "32"}, {"v5link_control_messages", "48"},
        {"v5_showl2", "1"},
    };
    for (const auto& kv : keys)
        filter->setField(QLatin1String(kv[0]), QLatin1String(kv[1]));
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
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
