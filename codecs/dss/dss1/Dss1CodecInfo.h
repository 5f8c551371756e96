#pragma once
// The codecs "DSS1/PRI" and "EDSS1/PRI": LAPD and a layer-3 variant over the DSS root.

#include "FrontCodecInfo.h"

namespace Codec {

class BaseDss1CodecInfo : public FrontCodecInfo {
public:
    ~BaseDss1CodecInfo() override;

protected:
    // The field list is attached as soon as a collection is given; setSpec clears the
    // subsystem's spec-none flag.
    BaseDss1CodecInfo(const SubsystemCollection* collection, const QString& name,
                      const QStringList& subsystems, const QString& specMapName);
    BaseDss1CodecInfo(const BaseDss1CodecInfo&) = default;
};

// Subsystems "DSS1_L2" and "DSS1_L3/PRI".
class Dss1CodecInfo : public BaseDss1CodecInfo {
public:
    explicit Dss1CodecInfo(const SubsystemCollection* collection);
    CodecInfo* duplicate() const override;
    // A new Dss1Decoder over this info, owned by the caller.
    Decoder* newDecoder() const override;

protected:
    Dss1CodecInfo(const Dss1CodecInfo&) = default;
};

// Subsystems "EDSS1_L2" and "EDSS1_L3/PRI".
class Edss1CodecInfo : public BaseDss1CodecInfo {
public:
    explicit Edss1CodecInfo(const SubsystemCollection* collection);
    CodecInfo* duplicate() const override;
    // A new Edss1Decoder over this info, owned by the caller.
    Decoder* newDecoder() const override;

protected:
    Edss1CodecInfo(const Edss1CodecInfo&) = default;
};

// codec_register_v2_0 of the plug-in: a new Dss1CodecInfo and a new Edss1CodecInfo in
// elements 0 and 1 of the registration array, null in element 2. Earlier infos stay alive.
CodecInfo** registerDssCodecs(const SubsystemCollection* collection);

} // namespace Codec
