// Large traces for benchmarks, streamed to disk in big writes.
#pragma once

#include <cstdint>
#include <string>

namespace tg {

struct BulkOptions {
    std::uint64_t records = 0; // records to hold; 0 when bytes is given
    std::uint64_t bytes = 0;   // file size to fill; 0 when records is given
    std::uint32_t avgBody = 28;
    bool wrap = false;
};

// Writes the trace; false with a message in *error.
bool writeBulk(const std::string& path, const BulkOptions& opt, std::string* error);

} // namespace tg
