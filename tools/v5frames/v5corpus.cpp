// v5corpus: writes V5 frames as OUT.pcap (link type 149, envelope address first), the
// tshark feeds OUT.v5dl.pcap (147, V5 data-link frames) and OUT.lapd.pcap (203, ISDN
// user-port frames), both without the envelope address, and the manifest OUT.tsv.

#include "v5frames.h"

#include "CorpusTool.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    const zrtool::CorpusTool tool{
        .program = "v5corpus",
        .usage = "Usage: v5corpus [--mix NAME] [--count N] [--seed S] OUT\n"
                 "Writes OUT.pcap (link type 149), OUT.v5dl.pcap (147), OUT.lapd.pcap (203)\n"
                 "and OUT.tsv, the manifest of every encoded field.\n"
                 "\n"
                 "  --mix NAME   the corpus to write (default: oracle)\n"
                 "  --count N    number of frames, for mixes that take one\n"
                 "  --seed S     random seed, for mixes that take one (default: 1)\n"
                 "  --help       this text\n"
                 "\n"
                 "Mixes:\n",
        .mixColumn = 12,
        .mixes = v5frames::mixes(),
        .defaultMix = "oracle",
        .namesUnexpected = false,
    };
    int status = 0;
    const std::optional<zrtool::CorpusArgs> args = zrtool::parseCorpusArgs(tool, argc, argv, &status);
    if (!args)
        return status;
    const std::string& output = args->output;
    const std::vector<v5frames::V5Frame> frames = v5frames::framesOfMix(args->mix->name, args->options);
    std::vector<v5frames::NamedFrame> all, v5dl, lapd;
    all.reserve(frames.size());
    std::ofstream manifest(output + ".tsv", std::ios::binary | std::ios::trunc);
    manifest << "frame\tname\tfeed\tfeed_frame\tfault\tfields\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const v5frames::V5Frame& f = frames[i];
        all.push_back({f.name, f.bytes});
        auto& feed = f.feed == v5frames::V5Frame::Feed::V5dl ? v5dl : lapd;
        feed.push_back({f.name, v5frames::feedBytes(f)});
        manifest << i + 1 << '\t' << f.name << '\t'
                 << (f.feed == v5frames::V5Frame::Feed::V5dl ? "v5dl" : "lapd") << '\t' << feed.size()
                 << '\t' << (f.fault ? 1 : 0) << '\t';
        for (std::size_t k = 0; k < f.fields.size(); ++k)
            manifest << (k ? ";" : "") << f.fields[k].first << '=' << f.fields[k].second;
        manifest << '\n';
    }
    manifest.close();
    if (!manifest) {
        std::fprintf(stderr, "v5corpus: cannot write %s.tsv\n", output.c_str());
        return 1;
    }
    std::string error;
    if (!zrtool::writePcap(output + ".pcap", all, &error, v5frames::kLinkTypeV5) ||
        !zrtool::writePcap(output + ".v5dl.pcap", v5dl, &error, v5frames::kLinkTypeV5dl) ||
        !zrtool::writePcap(output + ".lapd.pcap", lapd, &error, v5frames::kLinkTypeLapd)) {
        std::fprintf(stderr, "v5corpus: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
