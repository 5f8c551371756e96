// Writes the V5 oracle frames into a folder, one file per frame: the seeds of
// v5_decoder_fuzz.

#include "FuzzInputs.h"
#include "v5fuzzcorpus.h"

int main(int argc, char** argv)
{
    return zrfuzz::writeSeeds(argc, argv, "v5_fuzz_seeds", v5FuzzCorpus());
}
