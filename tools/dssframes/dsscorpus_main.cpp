// dsscorpus: writes a corpus of LAPD frames as a pcap file (link type LAPD, no FCS) and,
// with --manifest, a TSV of the fields each frame was built with.

#include "dsscorpus.h"
#include "dssframes.h"

#include "PcapFile.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

void printUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: dsscorpus [--mix NAME] [--count N] [--seed S] [--manifest FILE] OUTPUT.pcap\n"
                 "Writes LAPD frames as a pcap file with link type LAPD (203), without FCS.\n"
                 "\n"
                 "  --mix NAME       the corpus to write (default: q931)\n"
                 "  --count N        number of frames, for mixes that take one\n"
                 "  --seed S         random seed, for mixes that take one (default: 1)\n"
                 "  --manifest FILE  also write frame number and fields, tab-separated\n"
                 "  --help           this text\n"
                 "\n"
                 "Mixes:\n");
    for (const dssframes::Mix& m : dssframes::mixes())
        std::fprintf(out, "  %-8s %s\n", m.name.c_str(), m.description.c_str());
}

bool parseU32(std::string_view text, uint32_t* value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool writeManifest(const std::string& path, const std::vector<dssframes::NamedFrame>& frames)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return false;
    std::fprintf(out, "frame\tfields\n");
    std::size_t n = 0;
    for (const dssframes::NamedFrame& f : frames)
        std::fprintf(out, "%zu\t%s\n", ++n, f.name.c_str());
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mixName = "q931";
    std::string output;
    std::string manifest;
    dssframes::MixOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (arg == "--mix" && hasValue) {
            mixName = argv[++i];
        } else if (arg == "--manifest" && hasValue) {
            manifest = argv[++i];
        } else if (arg == "--count" && hasValue) {
            if (!parseU32(argv[++i], &options.count)) {
                std::fprintf(stderr, "dsscorpus: invalid count \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--seed" && hasValue) {
            if (!parseU32(argv[++i], &options.seed)) {
                std::fprintf(stderr, "dsscorpus: invalid seed \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            std::fprintf(stderr, "dsscorpus: unexpected argument \"%s\"\n", argv[i]);
            printUsage(stderr);
            return 2;
        }
    }
    if (output.empty()) {
        printUsage(stderr);
        return 2;
    }
    const dssframes::Mix* mix = dssframes::findMix(mixName);
    if (!mix) {
        std::fprintf(stderr, "dsscorpus: unknown mix \"%s\"\n", mixName.c_str());
        return 2;
    }
    const std::vector<dssframes::NamedFrame> frames = mix->build(options);
    std::string error;
    if (!zrtool::writePcap(output, frames, &error, dssframes::kLinkTypeLapd)) {
        std::fprintf(stderr, "dsscorpus: %s\n", error.c_str());
        return 1;
    }
    if (!manifest.empty() && !writeManifest(manifest, frames)) {
        std::fprintf(stderr, "dsscorpus: cannot write %s\n", manifest.c_str());
        return 1;
    }
    std::printf("%zu frames written to %s\n", frames.size(), output.c_str());
    return 0;
}
