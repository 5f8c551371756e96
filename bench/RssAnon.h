#pragma once
// Anonymous resident memory of this process, for the benchmarks' rss_anon_delta counters.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

// RssAnon of /proc/self/status in bytes; 0 when it cannot be read.
inline std::int64_t rssAnonBytes()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("RssAnon:", 0) == 0)
            return std::atoll(line.c_str() + 8) * 1024;
    }
    return 0;
}
