#include "V5CodecInfo.h"

#include "CodecRegistration.h"
#include "V5CodecFields.h"
#include "V5Decoder.h"

namespace Codec {

namespace {

FrontCodecInfo::Setup v5Setup()
{
    FrontCodecInfo::Setup setup;
    setup.name = QStringLiteral("V5");
    setup.subsystems = {QStringLiteral("LAPV5"), QStringLiteral("V5")};
    setup.specMapName = QStringLiteral("V5CodecSpecs");
    setup.fields = &V5CodecFields;
    return setup;
}

} // namespace

V5CodecInfo::V5CodecInfo(const SubsystemCollection* collection)
    : FrontCodecInfo(collection, v5Setup())
{
}

V5CodecInfo::~V5CodecInfo() = default;

CodecInfo* V5CodecInfo::duplicate() const
{
    return new V5CodecInfo(*this);
}

Decoder* V5CodecInfo::newDecoder() const
{
    return new V5Decoder(*this);
}

CodecInfo** registerV5Codec(const SubsystemCollection* collection)
{
    static CodecRegistration<1> registration;
    return registration.publish({std::make_unique<V5CodecInfo>(collection)});
}

} // namespace Codec
