#pragma once
// The inputs of a decoder fuzz target outside libFuzzer: its seeds written one file a
// frame, and a replay of the seeds and of its regressions folder through the target.

#include "PcapFile.h"

#include <vector>

namespace zrfuzz {

// The seeds program: writes frames into the folder argv[1] as seed-0, seed-1, ...;
// exit code 2 on a wrong call, 1 when a file cannot be written.
int writeSeeds(int argc, char** argv, const char* program, const std::vector<zrtool::NamedFrame>& frames);

// The replay program: LLVMFuzzerInitialize, then LLVMFuzzerTestOneInput over every frame
// and every file of the regressions folder but its README; exit code 1 when one cannot
// be read.
int replay(int argc, char** argv, const std::vector<zrtool::NamedFrame>& frames, const char* regressions);

} // namespace zrfuzz
