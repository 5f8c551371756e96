#pragma once
// The seeds of dss_decoder_fuzz: the frames of the dssframes corpus mixes.

#include "dsscorpus.h"

#include <vector>

inline std::vector<dssframes::NamedFrame> dssFuzzCorpus()
{
    std::vector<dssframes::NamedFrame> frames;
    for (const char* mix : {"lapd", "q931", "edss1", "faults", "abis"})
        for (dssframes::NamedFrame& f : dssframes::findMix(mix)->build({}))
            frames.push_back(std::move(f));
    return frames;
}
