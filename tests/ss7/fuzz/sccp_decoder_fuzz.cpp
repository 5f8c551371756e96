// libFuzzer target: one SS7 frame (as the monitor hands it over) through an SS7/TCAP
// decoder with the filter on and every key set, then every field and both text queries.
// Built over the static front, so the decoder's code is instrumented. Also linked with
// sccp_fuzz_replay.cpp into a replay program for the normal and sanitizer builds.

#include "SccpCodecInfo.h"

#include "DecoderFuzz.h"
#include "Decoder.h"
#include "Subsystem.h"
#include "Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

#ifndef ZR_SS7_DESCRIPTIONS
#error "ZR_SS7_DESCRIPTIONS must name the folder of the SS7 descriptions"
#endif

namespace {

struct FuzzDecoder {
    Codec::SubsystemCollection subsystems;
    std::unique_ptr<Codec::SccpCodecInfo> info;
    std::unique_ptr<Codec::Decoder> decoder;
};

FuzzDecoder* g_fuzz = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static FuzzDecoder fuzz;
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "MTP2", "MTP2", "mtp2.db");
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "MTP3", "MTP3", "mtp3.db");
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "SCCP", "SCCP", "sccp.db");
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "TCAP", "TCAP", "tcap.db");
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "MAP", "MAP", "map.db");
    fuzz.info = std::make_unique<Codec::SccpCodecInfo>(&fuzz.subsystems);
    fuzz.decoder = zrfuzz::filteredDecoder(*fuzz.info, {
        {"ni", "2,3"}, {"opc", "1*,200"}, {"dpc", "*"}, {"swap_pc", "1"},
        {"messages", "1,9,10,17,18"}, {"show_unknown_messages", "1"},
        {"tcap_messages", "0,1,2,4"}, {"show_unknown_tcap_messages", "1"}, {"skip_fisu", "1"},
    }, "sccp_decoder_fuzz");
    g_fuzz = &fuzz;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The monitor's frames are at most a few hundred octets; the decoder refuses longer.
    if (size > 4096)
        return -1;
    zrfuzz::hostCalls(*g_fuzz->decoder, data, size, 10, QStringLiteral("Info"), QStringLiteral("MAP"));
    return 0;
}
