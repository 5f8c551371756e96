#pragma once
// The process's memory as Linux reports it, for the benches' memory counters; 0 when
// /proc cannot be read.

#include <cstdio>
#include <unistd.h>

namespace zrbench {

// Resident set size in KiB (/proc/self/statm).
inline long residentSetKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident anonymous memory in KiB ("RssAnon:" of /proc/self/status).
inline long rssAnonKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1)
            break;
    }
    std::fclose(f);
    return kib;
}

} // namespace zrbench
