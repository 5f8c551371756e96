#pragma once

// Loading a protocol description, with its includes, into a protocol-family root.

#include <cstdint>
#include <string>

namespace engine {

class TProtocolStack;

// What a load gives back: the description's names and the current protocol id.
struct TDBInfo {
    std::string runame;
    std::string engname;
    int32_t protocolId = 0;
};

// Throws TError for a description error, or for a load started while one runs.
TDBInfo LoadDB(const char* path, TProtocolStack* stack, int skipIfLoaded,
               const char* includePath);

// True while a load is in progress.
bool loadInProgress();

} // namespace engine
