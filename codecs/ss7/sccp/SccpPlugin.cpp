// The plug-in's only exported symbol.

#include "CodecCollection.h"
#include "SccpCodecInfo.h"

extern "C" Codec::CodecInfo** codec_register_v2_0(const Codec::SubsystemCollection* subsystems)
{
    return Codec::registerSccpCodec(subsystems);
}
