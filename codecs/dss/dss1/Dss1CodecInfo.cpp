/*
 * Describes two codecs that differ in their names, subsystem pairs and decoders. Each passes its
 * names through dssSetup to FrontCodecInfo, which picks the starting variants. duplicate copies
 * the current choices, newDecoder builds a decoder over the info it is called on, and
 * registerDssCodecs publishes one info of each kind.
 */
#include "Dss1CodecInfo.h"

#include "CodecRegistration.h"
#include "Dss1CodecFields.h"
#include "Dss1Decoder.h"

namespace Codec {

namespace {

FrontCodecInfo::Setup dssSetup(const QString& name, const QStringList& subsystems,
                               const QString& specMapName)
{
    FrontCodecInfo::Setup setup;
    setup.name = name;
    setup.subsystems = subsystems;
    setup.specMapName = specMapName;
    // Only the address of the static list is stored, so copies of an info share it.
    setup.fields = &Dss1CodecFields;
    setup.fieldsWithCollection = true;
    setup.setSpecClearsSpecNone = true;
    return setup;
}

} // namespace

BaseDss1CodecInfo::BaseDss1CodecInfo(const SubsystemCollection* collection, const QString& name,
                                     const QStringList& subsystems, const QString& specMapName)
    : FrontCodecInfo(collection, dssSetup(name, subsystems, specMapName))
{
}

BaseDss1CodecInfo::~BaseDss1CodecInfo() = default;

// The order of the two subsystems matters: BaseDss1Decoder::decode takes element 0 as the LAPD
// name and element 1 as the layer-3 name.
Dss1CodecInfo::Dss1CodecInfo(const SubsystemCollection* collection)
    : BaseDss1CodecInfo(collection, QStringLiteral("DSS1/PRI"),
                        {QStringLiteral("DSS1_L2"), QStringLiteral("DSS1_L3/PRI")},
                        QStringLiteral("Dss1CodecSpecs"))
{
}

CodecInfo* Dss1CodecInfo::duplicate() const { return new Dss1CodecInfo(*this); }

Decoder* Dss1CodecInfo::newDecoder() const { return new Dss1Decoder(*this); }

Edss1CodecInfo::Edss1CodecInfo(const SubsystemCollection* collection)
    : BaseDss1CodecInfo(collection, QStringLiteral("EDSS1/PRI"),
                        {QStringLiteral("EDSS1_L2"), QStringLiteral("EDSS1_L3/PRI")},
                        QStringLiteral("Edss1CodecSpecs"))
{
}

CodecInfo* Edss1CodecInfo::duplicate() const { return new Edss1CodecInfo(*this); }

Decoder* Edss1CodecInfo::newDecoder() const { return new Edss1Decoder(*this); }

CodecInfo** registerDssCodecs(const SubsystemCollection* collection)
{
    // Static, so one registration object serves repeated calls, while both infos are created anew
    // each time.
    static CodecRegistration<2> registration;
    return registration.publish(
        {std::make_unique<Dss1CodecInfo>(collection), std::make_unique<Edss1CodecInfo>(collection)});
}

} // namespace Codec
