#pragma once
// The codec "V5": subsystems LAPV5 and V5 over the V5 stack.

#include "FrontCodecInfo.h"

namespace Codec {

class V5CodecInfo : public FrontCodecInfo {
public:
    // Invalid, with the reason as error text, for a null collection or one that lacks
    // a subsystem; each subsystem starts on its lowest variant.
    explicit V5CodecInfo(const SubsystemCollection* collection);
    ~V5CodecInfo() override;

    // Shares the collection, the field list and the specs.
    CodecInfo* duplicate() const override;
    // A new V5Decoder over this info, owned by the caller.
    Decoder* newDecoder() const override;

protected:
    V5CodecInfo(const V5CodecInfo&) = default;
};

// codec_register_v2_0 of the plug-in: a new V5CodecInfo in element 0 of the
// registration array, null in element 1. Earlier infos stay alive.
CodecInfo** registerV5Codec(const SubsystemCollection* collection);

} // namespace Codec
