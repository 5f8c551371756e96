/*
 * Writes the raw bytes of each frame to a file numbered by its place in the list, and stops at the
 * first failure, leaving the files already written.
 */
#include "FuzzInputs.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace zrfuzz {

int writeSeeds(int argc, char** argv, const char* program, const std::vector<zrtool::NamedFrame>& frames)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s DIR\n", program);
        return 2;
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(frames[i].bytes.data()),
                  static_cast<std::streamsize>(frames[i].bytes.size()));
        // A stream that did not open also fails its write, so this one test covers both cases.
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace zrfuzz
