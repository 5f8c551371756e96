#pragma once
// Named corpus mixes that a corpus tool writes ("--mix NAME"): each frame builder
// library keeps one registry of its family's mixes, with its built-in ones first and
// the others in the order they register (often from static initializers). Plain C++20.

#include "PcapFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zrtool {

struct MixOptions {
    uint32_t count = 0; // 0: the mix's own size
    uint32_t seed = 1;
};

struct Mix {
    std::string name;
    std::string description;
    std::function<std::vector<NamedFrame>(const MixOptions&)> build;
};

class MixRegistry {
public:
    explicit MixRegistry(std::vector<Mix> builtIn = {}) : m_mixes(std::move(builtIn)) {}

    // Always true, so that it can initialise a static flag.
    bool add(Mix mix);
    const std::vector<Mix>& all() const { return m_mixes; }
    // Null for a name no mix has.
    const Mix* find(std::string_view name) const;

private:
    std::vector<Mix> m_mixes;
};

} // namespace zrtool
