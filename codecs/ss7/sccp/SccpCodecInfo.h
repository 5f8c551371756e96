#pragma once
// The codec "SS7/TCAP": subsystems MTP2, MTP3, SCCP, TCAP and MAP over the SS7 stack.

#include "FrontCodecInfo.h"

namespace Codec {

class SccpCodecInfo : public FrontCodecInfo {
public:
    // Invalid, with the reason as error text, for a null collection or one that lacks
    // a subsystem; each subsystem starts on its lowest variant.
    explicit SccpCodecInfo(const SubsystemCollection* collection);
    ~SccpCodecInfo() override;

    // Shares the collection, the field list and the specs.
    CodecInfo* duplicate() const override;
    // A new SccpDecoder over this info, owned by the caller.
    Decoder* newDecoder() const override;

protected:
    SccpCodecInfo(const SccpCodecInfo&) = default;
};

// codec_register_v2_0 of the plug-in: a new SccpCodecInfo in element 0 of the
// registration array, null in element 1. Earlier infos stay alive.
CodecInfo** registerSccpCodec(const SubsystemCollection* collection);

} // namespace Codec
