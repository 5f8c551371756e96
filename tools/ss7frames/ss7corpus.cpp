// ss7corpus: writes a corpus of SS7 frames as a pcap file (link type MTP2, no FCS).

#include "ss7frames.h"

#include "CorpusTool.h"

int main(int argc, char** argv)
{
    const zrtool::CorpusTool tool{
        .program = "ss7corpus",
        .usage = "Usage: ss7corpus [--mix NAME] [--count N] [--seed S] OUTPUT.pcap\n"
                 "Writes SS7 frames as a pcap file with link type MTP2 (140), without FCS.\n"
                 "\n"
                 "  --mix NAME   the corpus to write (default: mtp)\n"
                 "  --count N    number of frames, for mixes that take one\n"
                 "  --seed S     random seed, for mixes that take one (default: 1)\n"
                 "  --help       this text\n"
                 "\n"
                 "Mixes:\n",
        .mixColumn = 12,
        .mixes = ss7frames::mixes(),
        .defaultMix = "mtp",
        .linkType = ss7frames::kLinkTypeMtp2,
    };
    return zrtool::runCorpusTool(tool, argc, argv);
}
