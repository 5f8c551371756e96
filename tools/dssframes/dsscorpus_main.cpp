// dsscorpus: writes a corpus of LAPD frames as a pcap file (link type LAPD, no FCS) and,
// with --manifest, a TSV of the fields each frame was built with.

#include "dsscorpus.h"
#include "dssframes.h"

#include "CorpusTool.h"

int main(int argc, char** argv)
{
    const zrtool::CorpusTool tool{
        .program = "dsscorpus",
        .usage = "Usage: dsscorpus [--mix NAME] [--count N] [--seed S] [--manifest FILE] OUTPUT.pcap\n"
                 "Writes LAPD frames as a pcap file with link type LAPD (203), without FCS.\n"
                 "\n"
                 "  --mix NAME       the corpus to write (default: q931)\n"
                 "  --count N        number of frames, for mixes that take one\n"
                 "  --seed S         random seed, for mixes that take one (default: 1)\n"
                 "  --manifest FILE  also write frame number and fields, tab-separated\n"
                 "  --help           this text\n"
                 "\n"
                 "Mixes:\n",
        .mixColumn = 8,
        .mixes = dssframes::mixes(),
        .defaultMix = "q931",
        .manifest = true,
        .linkType = dssframes::kLinkTypeLapd,
    };
    return zrtool::runCorpusTool(tool, argc, argv);
}
