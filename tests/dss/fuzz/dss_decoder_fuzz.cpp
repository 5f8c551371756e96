// libFuzzer target: one LAPD frame (as the monitor hands it over) through a DSS1, an
// EDSS1 and an A-bis decoder with the filter on, then every field and both text queries.
// Built over the static front, so the decoder's code is instrumented. Also linked with
// dss_fuzz_replay.cpp into a replay program for the normal and sanitizer builds.

#include "Dss1CodecInfo.h"

#include "DecoderFuzz.h"
#include "Decoder.h"
#include "Subsystem.h"
#include "Variant.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#ifndef ZR_DSS_DESCRIPTIONS
#error "ZR_DSS_DESCRIPTIONS must name the folder of lapd.db, dss1.db, edss1.db and abis.db"
#endif

namespace {

struct FuzzDecoders {
    Codec::SubsystemCollection dss1;
    Codec::SubsystemCollection edss1;
    Codec::SubsystemCollection abis;
    std::array<std::unique_ptr<Codec::CodecInfo>, 3> infos;
    std::array<std::unique_ptr<Codec::Decoder>, 3> decoders;
};

FuzzDecoders* g_fuzz = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static FuzzDecoders fuzz;
    zrfuzz::addVariant(fuzz.dss1, ZR_DSS_DESCRIPTIONS, "DSS1_L2", "LAPD", "lapd.db");
    zrfuzz::addVariant(fuzz.dss1, ZR_DSS_DESCRIPTIONS, "DSS1_L3/PRI", "DSS1", "dss1.db");
    zrfuzz::addVariant(fuzz.edss1, ZR_DSS_DESCRIPTIONS, "EDSS1_L2", "LAPD", "lapd.db");
    zrfuzz::addVariant(fuzz.edss1, ZR_DSS_DESCRIPTIONS, "EDSS1_L3/PRI", "EDSS1", "edss1.db");
    zrfuzz::addVariant(fuzz.abis, ZR_DSS_DESCRIPTIONS, "DSS1_L2", "LAPD", "lapd.db");
    zrfuzz::addVariant(fuzz.abis, ZR_DSS_DESCRIPTIONS, "DSS1_L3/PRI", "GSM A-bis", "abis.db");
    fuzz.infos[0] = std::make_unique<Codec::Dss1CodecInfo>(&fuzz.dss1);
    fuzz.infos[1] = std::make_unique<Codec::Edss1CodecInfo>(&fuzz.edss1);
    fuzz.infos[2] = std::make_unique<Codec::Dss1CodecInfo>(&fuzz.abis);
    const zrfuzz::Keys keys{
        {"tei", "0"}, {"cic", "3"}, {"cgpn", "5*,?"}, {"cdpn", "12*,*#"}, {"messages", "1,2,5,7,69,77,90"},
        {"cv", "16,17,31"}, {"show_unknown_cv", "1"},
    };
    for (std::size_t i = 0; i < fuzz.infos.size(); ++i) {
        for (const QString& s : fuzz.infos[i]->getSubsystems())
            fuzz.infos[i]->setSpecNone(s, true);
        fuzz.decoders[i] = zrfuzz::filteredDecoder(*fuzz.infos[i], keys, "dss_decoder_fuzz");
    }
    g_fuzz = &fuzz;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return -1;
    for (std::size_t i = 0; i < g_fuzz->decoders.size(); ++i)
        zrfuzz::hostCalls(*g_fuzz->decoders[i], data, size, 8, QStringLiteral("CdPN"),
                          g_fuzz->infos[i]->getSubsystems().value(1));
    return 0;
}
