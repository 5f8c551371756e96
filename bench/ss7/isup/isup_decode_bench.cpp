// isup_decode_bench: frames through the installed isupcodec.so's decoder, each followed
// by the ten getField calls, as the monitor does; with the filter off and on. Also the
// heap allocations of one typical IAM's decode and fields (the benches' allocation
// counter), and the resident set size after 10 000 frames and after the whole corpus.
//
//   isup_decode_bench [--corpus FILE.pcap] [benchmark options]
//
// Without --corpus (and under ZR_BENCH_SMALL=1) it decodes a small built-in corpus.

#include "AllocCounter.h"
#include "Decoder.h"
#include "DumpTool.h"
#include "PcapReader.h"
#include "ResidentSet.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "isupframes.h"
#include "layer.h"
#include "mtpfixture.h"
#include "tree.h"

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
    for (long key = 0; key < 10; ++key) {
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

int treeEntries(const engine::CTree* tree, int depth = 0)
{
    if (!tree || depth > 64)
        return 0;
    int n = tree->count();
    for (int i = 0; i < tree->count(); ++i)
        n += treeEntries(tree->GetBranchByTreeId(i), depth + 1);
    return n;
}

// The typical IAM: 10-digit CdPN, CgPN and 3 more optional parameters.
void BM_TypicalIamAllocations(benchmark::State& state)
{
    Codec::Decoder& d = *bench().plain;
    const ss7frames::Bytes iam = ss7frames::isup::typicalIam();
    uint64_t decodeAllocs = 0;
    uint64_t decodeBytes = 0;
    uint64_t fieldAllocs = 0;
    uint64_t fieldBlocks = 0;
    for (auto _ : state) {
        zrbench::startCounting();
        const bool ok = d.decode(iam.data(), unsigned(iam.size()));
        const zrbench::AllocCount decoded = zrbench::stopCounting();
        benchmark::DoNotOptimize(ok);
        decodeAllocs += decoded.allocations;
        decodeBytes += decoded.bytes;
        for (long key = 0; key < 10; ++key) {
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
    state.counters["bytes_per_decode"] = double(decodeBytes) / iterations;
    state.counters["allocs_per_getField"] = double(fieldAllocs) / iterations / 10.0;
    // At most 1: the returned text's data.
    state.counters["heap_blocks_per_getField"] = double(fieldBlocks) / iterations / 10.0;

    // What the decode produces: listing lines, tree entries and levels.
    const QString text = d.getAllAsText();
    const int levels = int(text.count(QStringLiteral("Layer: ")));
    const int lines = int(text.count(QLatin1Char('\n')));
    int entries = 0;
    ss7::CCS7 root;
    try {
        mtptest::loadMtp(root);
        engine::LoadDB((mtptest::descriptionDir() + "isup.db").c_str(), &root, 0, nullptr);
        const mtptest::Decoded decoded = mtptest::decode(root, iam);
        for (int key : {0, 1, 2})
            entries += treeEntries(decoded.tree(key));
    } catch (...) {
        state.SkipWithError("the descriptions do not load into a CCS7 root");
        return;
    }
    state.counters["listing_lines"] = lines;
    state.counters["tree_entries"] = entries;
    state.counters["levels"] = levels;
    state.counters["allowed_allocs"] = 2.0 * lines + entries + 8.0 * levels;
}
BENCHMARK(BM_TypicalIamAllocations);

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
        for (const ss7frames::NamedFrame& f : ss7frames::isup::benchMix(kSmallCorpus, 1))
            b.frames.emplace_back(reinterpret_cast<const char*>(f.bytes.data()),
                                  qsizetype(f.bytes.size()));
    } else {
        PcapFrames pcap;
        if (!readPcap(corpus, &pcap, &error) || !pcap.damage.isEmpty()) {
            std::fprintf(stderr, "isup_decode_bench: %s\n",
                         qPrintable(error.isEmpty() ? pcap.damage : error));
            return false;
        }
        b.frames.assign(pcap.frames.begin(), pcap.frames.end());
    }
    if (b.frames.empty()) {
        std::fprintf(stderr, "isup_decode_bench: no frames\n");
        return false;
    }
    const Codec::CodecInfo* info =
        zrtool::findCodec(QStringLiteral(ZR_CODEC_DIR), QStringLiteral("SS7/ISUP"), &error);
    if (info) {
        b.plain = zrtool::newReadyDecoder(*info, &error);
        if (b.plain)
            b.filtered = zrtool::newReadyDecoder(*info, &error);
    }
    if (!b.filtered || !b.filtered->filter()) {
        std::fprintf(stderr, "isup_decode_bench: %s\n", qPrintable(error.isEmpty() ? QStringLiteral("no filter") : error));
        return false;
    }
    Codec::Decoder::Filter* filter = b.filtered->filter();
    filter->enabled = true;
    const char* const keys[][2] = {
        {"ni", "2"}, {"opc", "20?,100"}, {"dpc", "1*"}, {"cic", "*"}, {"swap_pc", "1"},
        {"cgpn", "1*,2*,3*,4*,5*"}, {"cdpn", "*"}, {"messages", "1,6,9,12,16,44"},
        {"skip_fisu", "1"}, {"cv", ""},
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
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
