// libFuzzer target: one SS7 frame (as the monitor hands it over) through an ISUP decoder
// with the filter on, then every field and both text queries. Built over the static
// front, so the decoder's code is instrumented. Also linked with isup_fuzz_replay.cpp
// into a replay program for the normal and sanitizer builds.

#include "IsupCodecInfo.h"

#include "DecoderFuzz.h"
#include "Decoder.h"
#include "Subsystem.h"
#include "Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

#ifndef ZR_SS7_DESCRIPTIONS
#error "ZR_SS7_DESCRIPTIONS must name the folder of mtp2.db, mtp3.db and isup.db"
#endif

namespace {

struct FuzzDecoder {
    Codec::SubsystemCollection subsystems;
    std::unique_ptr<Codec::IsupCodecInfo> info;
    std::unique_ptr<Codec::Decoder> decoder;
};

FuzzDecoder* g_fuzz = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static FuzzDecoder fuzz;
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "MTP2", "MTP2", "mtp2.db",
                       "ITU-T Q.703", "MTP2 (ITU-T Q.703)");
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "MTP3", "MTP3", "mtp3.db",
                       "ITU-T Q.704, Q.707", "MTP3 (ITU-T Q.704)");
    zrfuzz::addVariant(fuzz.subsystems, ZR_SS7_DESCRIPTIONS, "ISUP", "ISUP", "isup.db",
                       "ITU-T Q.763", "ISUP (ITU-T Q.763)");
    fuzz.info = std::make_unique<Codec::IsupCodecInfo>(&fuzz.subsystems);
    // Keys that make every filter stage run; the patterns match part of the corpus.
    fuzz.decoder = zrfuzz::filteredDecoder(*fuzz.info, {
        {"ni", "2,3"}, {"opc", "1*,200"}, {"dpc", "*"}, {"cic", "?,1*"}, {"swap_pc", "1"},
        {"cgpn", "49*"}, {"cdpn", "4930*,12?45"}, {"messages", "1,2,6,9,12,16,44"},
        {"show_unknown_messages", "1"}, {"skip_fisu", "1"}, {"cv", "16,17,31"},
        {"show_unknown_cv", "1"},
    }, "isup_decoder_fuzz");
    g_fuzz = &fuzz;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The monitor's frames are at most a few hundred octets; the decoder refuses longer.
    if (size > 4096)
        return -1;
    zrfuzz::hostCalls(*g_fuzz->decoder, data, size, 10, QStringLiteral("CgPN"), QStringLiteral("ISUP"));
    return 0;
}
