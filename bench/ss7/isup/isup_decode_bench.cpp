// isup_decode_bench: frames through the installed isupcodec.so's decoder, each followed
// by the ten getField calls, as the monitor does; with the filter off and on. Also the
// heap allocations of one typical IAM's decode and fields (the benches' allocation
// counter), and the resident set size after 10 000 frames and after the whole corpus.
//
//   isup_decode_bench [--corpus FILE.pcap] [benchmark options]
//
// Without --corpus (and under ZR_BENCH_SMALL=1) it decodes a small built-in corpus.

#include "CodecBench.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "isupframes.h"
#include "layer.h"
#include "mtpfixture.h"
#include "tree.h"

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
    Codec::Decoder& d = *zrbench::codecBench().plain;
    const ss7frames::Bytes iam = ss7frames::isup::typicalIam();
    zrbench::countAllocations(state, d, iam);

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

void BM_ResidentSet(benchmark::State& state)
{
    zrbench::residentSet(state);
}
BENCHMARK(BM_ResidentSet)->Iterations(1)->Unit(benchmark::kMillisecond);

bool setUp(const QString& corpus, QString* error)
{
    zrbench::CodecBench& b = zrbench::codecBench();
    b.fields = 10;
    const auto mix = [](const zrtool::MixOptions& o) { return ss7frames::isup::benchMix(o.count, o.seed); };
    return zrbench::loadCorpus(corpus, mix, error) &&
           zrbench::findInstalledCodec(QStringLiteral("SS7/ISUP"), error) &&
           zrbench::newDecoders(*b.info,
                                {{"ni", "2"}, {"opc", "20?,100"}, {"dpc", "1*"}, {"cic", "*"},
                                 {"swap_pc", "1"}, {"cgpn", "1*,2*,3*,4*,5*"}, {"cdpn", "*"},
                                 {"messages", "1,6,9,12,16,44"}, {"skip_fisu", "1"}, {"cv", ""}},
                                error);
}

} // namespace

int main(int argc, char** argv)
{
    return zrbench::runCodecBench(argc, argv, "isup_decode_bench", setUp);
}
