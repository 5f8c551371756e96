// Replays the fuzz target over its seeds (the dssframes corpus mixes) and over every
// file in the regressions folder: a crash found by the fuzzer is added there as a file.

#include "FuzzInputs.h"
#include "dssfuzzcorpus.h"

int main(int argc, char** argv)
{
    return zrfuzz::replay(argc, argv, dssFuzzCorpus(), ZR_FUZZ_REGRESSIONS);
}
