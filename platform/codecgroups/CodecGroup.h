#pragma once
// One ready decoder per link 0..3, built from the link groups "group0".."group3"
// of a filter configuration store.

#include "CodecInfo.h"
#include "Decoder.h"

#include <array>
#include <memory>
#include <vector>

class Config;

class CodecGroup {
public:
    static constexpr unsigned LinkCount = 4;

    // withFilter: apply each group's stored filter keys and its use_filter flag.
    CodecGroup(Config& config, bool withFilter);
    CodecGroup(const CodecGroup&) = delete;
    CodecGroup& operator=(const CodecGroup&) = delete;
    ~CodecGroup();

    // Builds the new decoders first, then drops the old ones.
    void refresh(Config& config, bool withFilter);
    // Null for a link without a decoder and for link >= 4. Valid until refresh.
    Codec::Decoder* decoder(unsigned link) const;

private:
    struct Built {
        // The tuned info stays with its decoder.
        std::unique_ptr<Codec::CodecInfo> info;
        std::unique_ptr<Codec::Decoder> decoder;
    };
    struct State {
        std::vector<Built> groups;
        std::array<Codec::Decoder*, LinkCount> links{};
    };

    static State build(Config& config, bool withFilter);

    State m_state;
};
