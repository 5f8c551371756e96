#pragma once
// What the corpus tools (ss7corpus, dsscorpus and the later ones) share: their arguments
//   PROGRAM [--mix NAME] [--count N] [--seed S] [--manifest FILE] OUTPUT
// and the whole program for a tool that writes its mix as one pcap file. Plain C++20.

#include "CorpusMix.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zrtool {

struct CorpusTool {
    // "ss7corpus": the prefix of every error line.
    std::string program;
    // The usage text down to its "Mixes:" line; the mixes follow it, one a line, their
    // names in a column mixColumn wide. Printed for --help (to stdout) and for bad
    // arguments (to stderr).
    std::string usage;
    int mixColumn = 8;
    const std::vector<Mix>& mixes;
    std::string defaultMix;
    // Whether it takes "--manifest FILE".
    bool manifest = false;
    // Whether a bad argument gets a "PROGRAM: unexpected argument" line before the usage.
    bool namesUnexpected = true;
    // The pcap link type runCorpusTool writes.
    uint32_t linkType = 0;
};

struct CorpusArgs {
    const Mix* mix = nullptr;
    MixOptions options;
    std::string output;
    // Empty when not given.
    std::string manifest;
};

// The arguments after the program's name; empty with the exit status in *status: 0 after
// --help, 2 for bad arguments (with the usage or "PROGRAM: invalid count ..." and the
// like on stderr).
std::optional<CorpusArgs> parseCorpusArgs(const CorpusTool& tool, int argc, char** argv, int* status);

// The whole program: the mix's frames as a pcap file at OUTPUT, and with --manifest a
// TSV of frame number and frame name ("frame", "fields"); then "N frames written to
// OUTPUT". Exit status 0, 1 when a file cannot be written, 2 for bad arguments.
int runCorpusTool(const CorpusTool& tool, int argc, char** argv);

} // namespace zrtool
