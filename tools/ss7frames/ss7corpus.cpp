// ss7corpus: writes a corpus of SS7 frames as a pcap file (link type MTP2, no FCS).

#include "ss7frames.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void printUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: ss7corpus [--mix NAME] [--count N] [--seed S] OUTPUT.pcap\n"
                 "Writes SS7 frames as a pcap file with link type MTP2 (140), without FCS.\n"
                 "\n"
                 "  --mix NAME   the corpus to write (default: mtp)\n"
                 "  --count N    number of frames, for mixes that take one\n"
                 "  --seed S     random seed, for mixes that take one (default: 1)\n"
                 "  --help       this text\n"
                 "\n"
                 "Mixes:\n");
    for (const ss7frames::Mix& m : ss7frames::mixes())
        std::fprintf(out, "  %-12s %s\n", m.name.c_str(), m.description.c_str());
}

bool parseU32(std::string_view text, uint32_t* value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

int main(int argc, char** argv)
{
    std::string mixName = "mtp";
    std::string output;
    ss7frames::MixOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (arg == "--mix" && hasValue) {
            mixName = argv[++i];
        } else if (arg == "--count" && hasValue) {
            if (!parseU32(argv[++i], &options.count)) {
                std::fprintf(stderr, "ss7corpus: invalid count \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--seed" && hasValue) {
            if (!parseU32(argv[++i], &options.seed)) {
                std::fprintf(stderr, "ss7corpus: invalid seed \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            std::fprintf(stderr, "ss7corpus: unexpected argument \"%s\"\n", argv[i]);
            printUsage(stderr);
            return 2;
        }
    }
    if (output.empty()) {
        printUsage(stderr);
        return 2;
    }
    const ss7frames::Mix* mix = ss7frames::findMix(mixName);
    if (!mix) {
        std::fprintf(stderr, "ss7corpus: unknown mix \"%s\"\n", mixName.c_str());
        return 2;
    }
    const std::vector<ss7frames::NamedFrame> frames = mix->build(options);
    std::string error;
    if (!ss7frames::writePcap(output, frames, &error)) {
        std::fprintf(stderr, "ss7corpus: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu frames written to %s\n", frames.size(), output.c_str());
    return 0;
}
