/*
 * Prepares the corpus and the decoders that a codec bench keeps in one static CodecBench, and
 * holds the loops that time decoding, count its allocations and sample resident memory.
 * runCodecBench splits the command line, lets the bench's setUp fill that object, and only then
 * starts the benchmark library. Within setUp the codec must be found before newDecoders runs,
 * since that dereferences info. The loops read the frames and the number of fields from the same
 * object, so neither may change while benchmarks run.
 */
#include "CodecBench.h"

#include "AllocCounter.h"
#include "DumpTool.h"
#include "PcapReader.h"
#include "ResidentSet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zrbench {

namespace {

constexpr size_t kRssWarmup = 10000;

} // namespace

CodecBench& codecBench()
{
    static CodecBench b;
    return b;
}

bool loadCorpus(const QString& path, const MixBuild& mix, QString* error)
{
    std::vector<QByteArray>& frames = codecBench().frames;
    if (path.isEmpty()) {
        for (const zrtool::NamedFrame& f : mix({kSmallCorpusFrames, 1}))
            frames.emplace_back(reinterpret_cast<const char*>(f.bytes.data()), qsizetype(f.bytes.size()));
    } else {
        PcapFrames pcap;
        if (!readPcap(path, &pcap, error))
            return false;
        // A capture that opens but has a damaged record is refused whole, so a benchmark does not
        // run on just the frames before the damage.
        if (!pcap.damage.isEmpty()) {
            *error = pcap.damage;
            return false;
        }
        frames.assign(pcap.frames.begin(), pcap.frames.end());
    }
    // Both sources pass this check, and residentSet depends on it: it takes an index modulo the
    // number of frames.
    if (frames.empty()) {
        *error = QStringLiteral("no frames");
        return false;
    }
    return true;
}

bool findInstalledCodec(const QString& name, QString* error)
{
    codecBench().info = zrtool::findCodec(QStringLiteral(ZR_CODEC_DIR), name, error);
    return codecBench().info != nullptr;
}

bool newDecoders(const Codec::CodecInfo& filteredInfo, FilterKeys keys, QString* error)
{
    CodecBench& b = codecBench();
    b.plain = zrtool::newReadyDecoder(*b.info, error);
    if (b.plain)
        b.filtered = zrtool::newReadyDecoder(filteredInfo, error);
    // filtered stays null when plain could not be made, so this one test covers both decoders,
    // with *error from whichever failed.
    if (!b.filtered)
        return false;
    Codec::Decoder::Filter* filter = b.filtered->filter();
    if (!filter) {
        *error = QStringLiteral("no filter");
        return false;
    }
    filter->enabled = true;
    for (const auto& [key, value] : keys)
        filter->setField(QLatin1String(key), QLatin1String(value));
    return true;
}

void decodeWithFields(Codec::Decoder& d, const QByteArray& frame)
{
    const long fields = codecBench().fields;
    benchmark::DoNotOptimize(d.decode(frame.constData(), unsigned(frame.size())));
    for (long key = 0; key < fields; ++key) {
        QString v = d.getField(key);
        benchmark::DoNotOptimize(v);
    }
}

void decodeCorpus(benchmark::State& state, Codec::Decoder& d)
{
    const std::vector<QByteArray>& frames = codecBench().frames;
    for (auto _ : state) {
        for (const QByteArray& f : frames)
            decodeWithFields(d, f);
    }
    const double n = double(state.iterations()) * double(frames.size());
    state.SetItemsProcessed(int64_t(n));
    state.counters["frames_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

Allocations measureAllocations(benchmark::State& state, Codec::Decoder& d, std::span<const uint8_t> frame)
{
    const long fields = codecBench().fields;
    Allocations a;
    for (auto _ : state) {
        startCounting();
        const bool ok = d.decode(frame.data(), unsigned(frame.size()));
        // Counting stops before the sums and DoNotOptimize, so only the decode itself is in the
        // tally.
        const AllocCount decoded = stopCounting();
        benchmark::DoNotOptimize(ok);
        a.decodeAllocs += decoded.allocations;
        a.decodeBytes += decoded.bytes;
        for (long key = 0; key < fields; ++key) {
            startCounting();
            QString v = d.getField(key);
            const AllocCount field = stopCounting();
            benchmark::DoNotOptimize(v);
            a.fieldAllocs += field.allocations;
            a.fieldBlocks += field.heapBlocks;
        }
    }
    return a;
}

void countAllocations(benchmark::State& state, Codec::Decoder& d, std::span<const uint8_t> frame)
{
    const Allocations a = measureAllocations(state, d, frame);
    const double iterations = double(state.iterations());
    const double fields = double(codecBench().fields);
    state.counters["allocs_per_decode"] = double(a.decodeAllocs) / iterations;
    state.counters["bytes_per_decode"] = double(a.decodeBytes) / iterations;
    // The sums cover every iteration and every key, hence the two divisions: 500 allocations over
    // 100 iterations of 10 fields give 0.5 per getField.
    state.counters["allocs_per_getField"] = double(a.fieldAllocs) / iterations / fields;
    state.counters["heap_blocks_per_getField"] = double(a.fieldBlocks) / iterations / fields;
}

void residentSet(benchmark::State& state)
{
    const std::vector<QByteArray>& frames = codecBench().frames;
    Codec::Decoder& d = *codecBench().filtered;
    // At least twice the warm-up, so the second sample comes well after the first: a corpus of
    // 2000 frames is run through ten times, one of 50 000 once.
    const size_t total = std::max<size_t>(frames.size(), 2 * kRssWarmup);
    long after10k = 0;
    long afterAll = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < total; ++i) {
            decodeWithFields(d, frames[i % frames.size()]);
            if (i + 1 == kRssWarmup)
                after10k = residentSetKb();
        }
        afterAll = residentSetKb();
    }
    state.counters["frames"] = double(total);
    state.counters["rss_kb_after_10000"] = double(after10k);
    state.counters["rss_kb_after_all"] = double(afterAll);
}

int runCodecBench(int argc, char** argv, const char* name,
                  const std::function<bool(const QString& corpus, QString* error)>& setUp)
{
    QString corpus;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // A "--corpus" that comes last, with no value after it, is not taken here and goes on to
        // the benchmark library with the other arguments.
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) {
            corpus = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    const char* small = std::getenv("ZR_BENCH_SMALL");
    if (small && std::strcmp(small, "1") == 0)
        corpus.clear();
    QString error;
    // Runs before the library starts, so a missing file or codec ends the program with its reason
    // and no partial table.
    if (!setUp(corpus, &error)) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(error));
        return 1;
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zrbench
