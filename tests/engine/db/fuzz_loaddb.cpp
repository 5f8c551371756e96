// libFuzzer target over LoadDB: the input is written into a private temporary directory
// and loaded by its absolute path into the recording test stack. Every failure must be a
// TError; nothing may leak or stay open.

#include "db/loaddb.h"
#include "error.h"
#include "recstack.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string g_dir;
std::string g_path;

void removeInput()
{
    std::remove(g_path.c_str());
    rmdir(g_dir.c_str());
}

const std::string& inputPath()
{
    if (g_path.empty()) {
        char pattern[] = "/tmp/zrdbfuzz.XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir)
            std::abort();
        g_dir = dir;
        g_path = g_dir + "/in.db";
        std::atexit(removeInput);
    }
    return g_path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string& path = inputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    dbtest::RecordingStack stack;
    try {
        engine::LoadDB(path.c_str(), &stack, 0, nullptr);
    } catch (const engine::TError&) {
    }
    return 0;
}
