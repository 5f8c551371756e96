#include "IsupCodecInfo.h"

#include "CodecRegistration.h"
#include "IsupCodecFields.h"
#include "IsupDecoder.h"

namespace Codec {

namespace {

FrontCodecInfo::Setup isupSetup()
{
    FrontCodecInfo::Setup setup;
    setup.name = QStringLiteral("SS7/ISUP");
    setup.subsystems = {QStringLiteral("MTP2"), QStringLiteral("MTP3"), QStringLiteral("ISUP")};
    setup.specMapName = QStringLiteral("IsupCodecSpecs");
    setup.fields = &IsupCodecFields;
    return setup;
}

} // namespace

IsupCodecInfo::IsupCodecInfo(const SubsystemCollection* collection)
    : FrontCodecInfo(collection, isupSetup())
{
}

IsupCodecInfo::~IsupCodecInfo() = default;

CodecInfo* IsupCodecInfo::duplicate() const
{
    return new IsupCodecInfo(*this);
}

Decoder* IsupCodecInfo::newDecoder() const
{
    return new IsupDecoder(*this);
}

CodecInfo** registerIsupCodec(const SubsystemCollection* collection)
{
    static CodecRegistration<1> registration;
    return registration.publish({std::make_unique<IsupCodecInfo>(collection)});
}

} // namespace Codec
