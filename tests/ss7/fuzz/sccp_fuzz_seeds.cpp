// Writes the SCCP/TCAP oracle frames into a folder, one file per frame: the seeds of
// sccp_decoder_fuzz.

#include "FuzzInputs.h"
#include "sccpframes.h"

int main(int argc, char** argv)
{
    return zrfuzz::writeSeeds(argc, argv, "sccp_fuzz_seeds", ss7frames::sccp::sccpCorpus());
}
