#pragma once
// What the codec benches share: the corpus (a pcap given with --corpus, or the first
// frames of a built-in mix), two ready decoders of a codec installed in the build (one
// plain, one with its filter on), the bodies of the benchmarks over them, and main.
// A bench links zrbench_codec and zrbench_alloc, registers its BM_ functions over these
// bodies, and fills codecBench() in the setUp it gives runCodecBench.

#include "CodecInfo.h"
#include "CorpusMix.h"
#include "Decoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace zrbench {

struct CodecBench {
    // getField calls after each decode, keys 0 to fields - 1, as the monitor makes them.
    long fields = 0;
    std::vector<QByteArray> frames;
    // The installed codec, and a variant of it that a bench may make for the filtered decoder.
    const Codec::CodecInfo* info = nullptr;
    std::unique_ptr<Codec::CodecInfo> tuned;
    std::unique_ptr<Codec::Decoder> plain;
    // Its filter is enabled.
    std::unique_ptr<Codec::Decoder> filtered;
};

// The one of this program.
CodecBench& codecBench();

// The frames a built-in corpus takes from its mix (seed 1).
constexpr uint32_t kSmallCorpusFrames = 2000;

using MixBuild = std::function<std::vector<zrtool::NamedFrame>(const zrtool::MixOptions&)>;

// codecBench().frames: those of the pcap at path, or kSmallCorpusFrames of mix when path
// is empty. False with *error set when the file cannot be read or holds a damaged record,
// or when there are no frames.
bool loadCorpus(const QString& path, const MixBuild& mix, QString* error);

// codecBench().info: the codec of that name in the build's codecs.conf; false with *error set.
bool findInstalledCodec(const QString& name, QString* error);

using FilterKeys = std::initializer_list<std::pair<const char*, const char*>>;

// codecBench().plain from info and .filtered from filteredInfo (info, or a variant of it),
// its filter enabled with these keys set. False with *error set when a decoder is not
// ready or has no filter.
bool newDecoders(const Codec::CodecInfo& filteredInfo, FilterKeys keys, QString* error);

// One frame decoded and its fields read.
void decodeWithFields(Codec::Decoder& d, const QByteArray& frame);

// The whole corpus through d per iteration; counter "frames_per_second".
void decodeCorpus(benchmark::State& state, Codec::Decoder& d);

// Heap allocations (AllocCounter.h) of the frame's decode and of its getField calls,
// summed over the iterations.
struct Allocations {
    uint64_t decodeAllocs = 0;
    uint64_t decodeBytes = 0;
    uint64_t fieldAllocs = 0;
    uint64_t fieldBlocks = 0;
};
Allocations measureAllocations(benchmark::State& state, Codec::Decoder& d, std::span<const uint8_t> frame);

// The same per iteration: counters "allocs_per_decode", "bytes_per_decode",
// "allocs_per_getField" and "heap_blocks_per_getField" (at most 1: the returned text's data).
void countAllocations(benchmark::State& state, Codec::Decoder& d, std::span<const uint8_t> frame);

// The resident set after the first 10 000 frames through the filtered decoder and after
// the whole run (the corpus repeated up to at least 20 000 frames): counters "frames",
// "rss_kb_after_10000" and "rss_kb_after_all". Registered with Iterations(1).
void residentSet(benchmark::State& state);

// The program: takes "--corpus FILE" out of the arguments (dropped under
// ZR_BENCH_SMALL=1, for the smoke test), calls setUp with FILE (empty for the built-in
// corpus), then runs the benchmarks with the other arguments. When setUp fails it prints
// "NAME: error" and returns 1.
int runCodecBench(int argc, char** argv, const char* name,
                  const std::function<bool(const QString& corpus, QString* error)>& setUp);

} // namespace zrbench
