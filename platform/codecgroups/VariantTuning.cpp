#include "VariantTuning.h"

namespace Codec {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

std::unique_ptr<CodecInfo> tuneCodecSpecs(const CodecInfo* info, const QString& specs, QString* error)
{
    if (!info) {
        setError(error, QStringLiteral("no codec"));
        return nullptr;
    }
    if (!info->isValid()) {
        setError(error, info->errorText());
        return nullptr;
    }
    std::unique_ptr<CodecInfo> tuned(info->duplicate());
    const QStringList pieces = specs.split(QLatin1Char('|'));
    const QStringList& subsystems = tuned->getSubsystems();
    for (int i = 0; i < subsystems.size(); ++i) {
        const QString piece = pieces.value(i);
        if (piece.isEmpty() || piece == QLatin1String("None"))
            continue;
        const QString& name = subsystems[i];
        const Subsystem* subsystem = tuned->getSubsystem(name);
        const Spec* spec = subsystem ? (*subsystem)[piece] : nullptr;
        if (!spec || !tuned->setSpec(name, *spec)) {
            setError(error, QStringLiteral("%1: unknown variant '%2' of subsystem '%3'")
                                .arg(tuned->getName(), piece, name));
            return nullptr;
        }
    }
    // Codecs whose setSpec clears spec-none would otherwise fail every filtered frame.
    for (const QString& name : subsystems)
        tuned->setSpecNone(name, true);
    return tuned;
}

} // namespace Codec
