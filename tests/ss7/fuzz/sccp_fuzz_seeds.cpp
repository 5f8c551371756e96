// Writes the SCCP/TCAP oracle frames into a folder, one file per frame: the seeds of
// sccp_decoder_fuzz.

#include "sccpframes.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: sccp_fuzz_seeds DIR\n");
        return 2;
    }
    const std::vector<ss7frames::NamedFrame> frames = ss7frames::sccp::sccpCorpus();
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(frames[i].bytes.data()),
                  static_cast<std::streamsize>(frames[i].bytes.size()));
        if (!out) {
            std::fprintf(stderr, "sccp_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
