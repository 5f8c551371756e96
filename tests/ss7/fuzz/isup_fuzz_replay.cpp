// Replays the fuzz target over its seeds (the ISUP oracle frames) and over every file
// in the regressions folder: a crash found by the fuzzer is added there as a file.

#include "FuzzInputs.h"
#include "isupframes.h"

int main(int argc, char** argv)
{
    return zrfuzz::replay(argc, argv, ss7frames::isup::oracleCorpus(), ZR_FUZZ_REGRESSIONS);
}
