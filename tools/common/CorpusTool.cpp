/*
 * Turns a command line into a chosen mix and writes that mix's frames as a pcap file, with an
 * optional tab-separated manifest. parseCorpusArgs settles the arguments and the exit status for a
 * refusal; runCorpusTool then builds the frames, writes the pcap and the manifest, and reports the
 * count. The parsed arguments point into the tool's mix list, which must outlive them.
 */
#include "CorpusTool.h"

#include "PcapFile.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace zrtool {

namespace {

void printUsage(const CorpusTool& tool, FILE* out)
{
    std::fputs(tool.usage.c_str(), out);
    for (const Mix& m : tool.mixes)
        std::fprintf(out, "  %-*s %s\n", tool.mixColumn, m.name.c_str(), m.description.c_str());
}

// The whole text has to be consumed: "12x", "-1" and "4294967296" are refused, while "007" gives
// 7.
bool parseU32(std::string_view text, uint32_t* value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool writeManifest(const std::string& path, const std::vector<NamedFrame>& frames)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return false;
    std::fprintf(out, "frame\tfields\n");
    std::size_t n = 0;
    for (const NamedFrame& f : frames)
        std::fprintf(out, "%zu\t%s\n", ++n, f.name.c_str());
    return std::fclose(out) == 0;
}

} // namespace

std::optional<CorpusArgs> parseCorpusArgs(const CorpusTool& tool, int argc, char** argv, int* status)
{
    const char* program = tool.program.c_str();
    std::string mixName = tool.defaultMix;
    CorpusArgs args;
    *status = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option given last has no value, so its branch is skipped and it ends in the final
        // else as an unexpected argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            printUsage(tool, stdout);
            *status = 0;
            return std::nullopt;
        }
        if (arg == "--mix" && hasValue) {
            mixName = argv[++i];
        } else if (arg == "--manifest" && tool.manifest && hasValue) {
            args.manifest = argv[++i];
        } else if (arg == "--count" && hasValue) {
            // The call moves i on to the value, so the error line quotes the value and not the
            // option.
            if (!parseU32(argv[++i], &args.options.count)) {
                std::fprintf(stderr, "%s: invalid count \"%s\"\n", program, argv[i]);
                return std::nullopt;
            }
        } else if (arg == "--seed" && hasValue) {
            if (!parseU32(argv[++i], &args.options.seed)) {
                std::fprintf(stderr, "%s: invalid seed \"%s\"\n", program, argv[i]);
                return std::nullopt;
            }
        } else if (!arg.empty() && arg[0] != '-' && args.output.empty()) {
            // Only the first bare word is taken as the output; a second one fails the test above
            // and is unexpected.
            args.output = arg;
        } else {
            if (tool.namesUnexpected)
                std::fprintf(stderr, "%s: unexpected argument \"%s\"\n", program, argv[i]);
            printUsage(tool, stderr);
            return std::nullopt;
        }
    }
    if (args.output.empty()) {
        printUsage(tool, stderr);
        return std::nullopt;
    }
    // The name is looked up after the loop, so the last of several --mix options counts and the
    // earlier names are not checked.
    for (const Mix& m : tool.mixes) {
        if (m.name == mixName) {
            args.mix = &m;
            break;
        }
    }
    if (!args.mix) {
        std::fprintf(stderr, "%s: unknown mix \"%s\"\n", program, mixName.c_str());
        return std::nullopt;
    }
    // *status is still 2 here; it has a meaning only when nothing is returned.
    return args;
}

int runCorpusTool(const CorpusTool& tool, int argc, char** argv)
{
    int status = 0;
    const std::optional<CorpusArgs> args = parseCorpusArgs(tool, argc, argv, &status);
    if (!args)
        return status;
    const std::vector<NamedFrame> frames = args->mix->build(args->options);
    std::string error;
    if (!writePcap(args->output, frames, &error, tool.linkType)) {
        std::fprintf(stderr, "%s: %s\n", tool.program.c_str(), error.c_str());
        return 1;
    }
    // The pcap is already written at this point and stays on disk when the manifest fails.
    if (!args->manifest.empty() && !writeManifest(args->manifest, frames)) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool.program.c_str(), args->manifest.c_str());
        return 1;
    }
    std::printf("%zu frames written to %s\n", frames.size(), args->output.c_str());
    return 0;
}

} // namespace zrtool
