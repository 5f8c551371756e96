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

void addSpec(Codec::SubsystemCollection& c, const char* name, const char* file)
{
    const QString path = QStringLiteral(ZR_SS7_DESCRIPTIONS) + QLatin1String(file);
    c.add(QLatin1String(name), std::make_unique<Codec::Spec>(QLatin1String(name), QLatin1String(name),
                                                             QLatin1String(name), path));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static FuzzDecoder fuzz;
    addSpec(fuzz.subsystems, "MTP2", "mtp2.db");
    addSpec(fuzz.subsystems, "MTP3", "mtp3.db");
    addSpec(fuzz.subsystems, "SCCP", "sccp.db");
    addSpec(fuzz.subsystems, "TCAP", "tcap.db");
    addSpec(fuzz.subsystems, "MAP", "map.db");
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
