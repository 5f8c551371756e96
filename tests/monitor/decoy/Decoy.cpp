// A codec plug-in placed in a working directory: it must never be loaded from there.

#include "CodecCollection.h"
#include "Decoder.h"

#include <QDebug>

namespace {

class DecoyInfo : public Codec::CodecInfo {
public:
    DecoyInfo() { m_valid = true; }
    CodecInfo* duplicate() const override { return new DecoyInfo; }
    const QString& getName() const override { return m_name; }
    const QStringList& getSubsystems() const override { return m_subsystems; }
    const Codec::Subsystem* getSubsystem(const QString&) const override { return nullptr; }
    const Codec::Spec* getSpec(const QString&) const override { return nullptr; }
    bool setSpec(const QString&, const Codec::Spec&) override { return false; }
    void setSpecNone(const QString&, bool) override {}
    bool getSpecNone(const QString&) const override { return true; }
    const Codec::Fields& getFields() const override { return m_fields; }
    Codec::Decoder* newDecoder() const override { return nullptr; }

private:
    QString m_name = QStringLiteral("DECOY");
    QStringList m_subsystems;
    Codec::Fields m_fields{QStringLiteral("DecoyFields")};
};

// Runs as soon as the library is mapped.
const bool announced = [] {
    qWarning("decoy: loaded");
    return true;
}();

} // namespace

extern "C" Codec::CodecInfo** codec_register_v2_0(const Codec::SubsystemCollection*)
{
    static DecoyInfo decoy;
    static Codec::CodecInfo* registered[2] = {&decoy, nullptr};
    qWarning("decoy: registered");
    return registered;
}
