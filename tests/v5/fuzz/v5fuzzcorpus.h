#pragma once
// The seeds of v5_decoder_fuzz: the V5 oracle frames.

#include "v5frames.h"

#include <utility>
#include <vector>

inline std::vector<v5frames::NamedFrame> v5FuzzCorpus()
{
    std::vector<v5frames::NamedFrame> frames;
    for (v5frames::V5Frame& f : v5frames::oracleFrames())
        frames.push_back({std::move(f.name), std::move(f.bytes)});
    return frames;
}
