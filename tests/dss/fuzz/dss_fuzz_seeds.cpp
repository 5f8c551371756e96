// Writes the frames of the dssframes corpus mixes into a folder, one file per frame:
// the seeds of dss_decoder_fuzz.

#include "dsscorpus.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: dss_fuzz_seeds DIR\n");
        return 2;
    }
    std::size_t n = 0;
    for (const char* mix : {"lapd", "q931", "edss1", "faults", "abis"}) {
        for (const dssframes::NamedFrame& f : dssframes::findMix(mix)->build({})) {
            const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(n++);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "dss_fuzz_seeds: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
