#include "SccpCodecInfo.h"

#include "CodecRegistration.h"
#include "SccpCodecFields.h"
#include "SccpDecoder.h"

namespace Codec {

namespace {

FrontCodecInfo::Setup sccpSetup()
{
    FrontCodecInfo::Setup setup;
    setup.name = QStringLiteral("SS7/TCAP");
    setup.subsystems = {QStringLiteral("MTP2"), QStringLiteral("MTP3"), QStringLiteral("SCCP"),
                        QStringLiteral("TCAP"), QStringLiteral("MAP")};
    setup.specMapName = QStringLiteral("SccpCodecSpecs");
    setup.fields = &SccpCodecFields;
    setup.setSpecClearsSpecNone = false;
    return setup;
}

} // namespace

SccpCodecInfo::SccpCodecInfo(const SubsystemCollection* collection)
    : FrontCodecInfo(collection, sccpSetup())
{
}

SccpCodecInfo::~SccpCodecInfo() = default;

CodecInfo* SccpCodecInfo::duplicate() const
{
    return new SccpCodecInfo(*this);
}

Decoder* SccpCodecInfo::newDecoder() const
{
    return new SccpDecoder(*this);
}

CodecInfo** registerSccpCodec(const SubsystemCollection* collection)
{
    static CodecRegistration<1> registration;
    return registration.publish({std::make_unique<SccpCodecInfo>(collection)});
}

} // namespace Codec
