#pragma once
// The codec "SS7/ISUP": subsystems MTP2, MTP3 and ISUP over the SS7 stack.

#include "FrontCodecInfo.h"

namespace Codec {

class IsupCodecInfo : public FrontCodecInfo {
public:
    // Invalid, with the reason as error text, for a null collection or one that lacks
    // a subsystem; each subsystem starts on its lowest variant.
    explicit IsupCodecInfo(const SubsystemCollection* collection);
    ~IsupCodecInfo() override;

    // Shares the collection, the field list and the specs.
    CodecInfo* duplicate() const override;
    // A new IsupDecoder over this info, owned by the caller.
    Decoder* newDecoder() const override;

protected:
    IsupCodecInfo(const IsupCodecInfo&) = default;
};

// codec_register_v2_0 of the plug-in: a new IsupCodecInfo in element 0 of the
// registration array, null in element 1. Earlier infos stay alive.
CodecInfo** registerIsupCodec(const SubsystemCollection* collection);

} // namespace Codec
