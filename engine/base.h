#pragma once

#include <cstdint>

namespace engine {

// Common root of the engine's objects; they are destroyed through it.
class TBase {
public:
    virtual ~TBase() = default;
};

// Decoding state that one protocol stack shares with its protocols.
struct TDecodeContext {
    int32_t remaining = 0;
    int32_t startBit = 0;
    int32_t depth = 0;
    int32_t endFlag = 0;
    int32_t groupCode = 0;
};

} // namespace engine
