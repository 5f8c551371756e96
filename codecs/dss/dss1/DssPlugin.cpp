// The plug-in's only exported symbol.

#include "CodecCollection.h"
#include "Dss1CodecInfo.h"

extern "C" Codec::CodecInfo** codec_register_v2_0(const Codec::SubsystemCollection* subsystems)
{
    return Codec::registerDssCodecs(subsystems);
}
