// Replays the fuzz target over its seeds (the V5 oracle frames) and over every file in
// the regressions folder: a crash found by the fuzzer is added there as a file.

#include "FuzzInputs.h"
#include "v5fuzzcorpus.h"

int main(int argc, char** argv)
{
    return zrfuzz::replay(argc, argv, v5FuzzCorpus(), ZR_FUZZ_REGRESSIONS);
}
