// libFuzzer target: one V5 frame (envelope address first) through a V5 decoder with the
// filter on and every list set, then every field and both text queries. Built over the
// static front, so the decoder's code is instrumented. Also linked with
// v5_fuzz_replay.cpp into a replay program for the normal and sanitizer builds.

#include "V5CodecInfo.h"

#include "DecoderFuzz.h"
#include "Decoder.h"
#include "Subsystem.h"
#include "Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

#ifndef ZR_V5_DESCRIPTIONS
#error "ZR_V5_DESCRIPTIONS must name the folder of lapv5.db and v5.db"
#endif

namespace {

struct FuzzDecoder {
    Codec::SubsystemCollection subsystems;
    std::unique_ptr<Codec::V5CodecInfo> info;
    std::unique_ptr<Codec::Decoder> decoder;
};

FuzzDecoder* g_fuzz = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static FuzzDecoder fuzz;
    zrfuzz::addVariant(fuzz.subsystems, ZR_V5_DESCRIPTIONS, "LAPV5", "LAPV5", "lapv5.db",
                       "ETSI EN 300 324-1", "LAPV5 (EN 300 324-1)");
    zrfuzz::addVariant(fuzz.subsystems, ZR_V5_DESCRIPTIONS, "V5", "V5", "v5.db",
                       "ETSI EN 300 324-1, EN 300 347-1", "V5 (EN 300 324-1, 347-1)");
    fuzz.info = std::make_unique<Codec::V5CodecInfo>(&fuzz.subsystems);
    fuzz.decoder = zrfuzz::filteredDecoder(*fuzz.info, {
        {"v5lap_subsystems", "0,1,3,4"}, {"v5ptstn_messages", "0,2,3,8"},
        {"v5control_messages", "16,18"}, {"v5protection_messages", "24,29"},
        {"v5bcc_messages", "32,34,42"}, {"v5link_control_messages", "48"}, {"v5_showl2", "0"},
    }, "v5_decoder_fuzz");
    g_fuzz = &fuzz;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return -1;
    zrfuzz::hostCalls(*g_fuzz->decoder, data, size, 3, QStringLiteral("Info"), QStringLiteral("LAPV5"));
    (void)g_fuzz->decoder->getTextBySubsystem(QStringLiteral("V5")).size();
    return 0;
}
