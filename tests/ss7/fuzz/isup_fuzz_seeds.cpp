// Writes the ISUP oracle frames into a folder, one file per frame: the seeds of
// isup_decoder_fuzz.

#include "FuzzInputs.h"
#include "isupframes.h"

int main(int argc, char** argv)
{
    return zrfuzz::writeSeeds(argc, argv, "isup_fuzz_seeds", ss7frames::isup::oracleCorpus());
}
