// Replays the fuzz target over its seeds (the SCCP/TCAP oracle frames) and over every
// file in its regressions folder: a crash found by the fuzzer is added there as a file.

#include "FuzzInputs.h"
#include "sccpframes.h"

int main(int argc, char** argv)
{
    return zrfuzz::replay(argc, argv, ss7frames::sccp::sccpCorpus(), ZR_FUZZ_REGRESSIONS);
}
