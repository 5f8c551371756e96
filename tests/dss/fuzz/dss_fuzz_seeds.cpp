// Writes the frames of the dssframes corpus mixes into a folder, one file per frame:
// the seeds of dss_decoder_fuzz.

#include "FuzzInputs.h"
#include "dssfuzzcorpus.h"

int main(int argc, char** argv)
{
    return zrfuzz::writeSeeds(argc, argv, "dss_fuzz_seeds", dssFuzzCorpus());
}
