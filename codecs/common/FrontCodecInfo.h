#pragma once
// The codec-info part every codec front shares: the codec name, its subsystems in layer
// order, the field list, the framework's subsystem collection, the chosen variants and
// each subsystem's spec-none flag. A front derives from it and adds duplicate() and newDecoder().

#include "CodecInfo.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace Codec {

// The chosen variant of each subsystem, under the codec's map name ("IsupCodecSpecs").
// The specs belong to the framework.
struct SpecMap {
    QString name;
    QMap<QString, const Spec*> specs;
};

class FrontCodecInfo : public CodecInfo {
public:
    struct Setup {
        QString name;
        QStringList subsystems;
        QString specMapName;
        const Fields* fields = nullptr;
        // Attach the field list as soon as a collection is given, not only when valid.
        bool fieldsWithCollection = false;
        // setSpec also clears the subsystem's spec-none flag.
        bool setSpecClearsSpecNone = false;
    };

    const QString& getName() const override { return m_name; }
    const QStringList& getSubsystems() const override { return m_subsystems; }
    // Null for a name the collection does not hold.
    const Subsystem* getSubsystem(const QString& name) const override;
    // Null for a subsystem without a chosen variant.
    const Spec* getSpec(const QString& name) const override;
    // False, changing nothing, for a name that is not one of the subsystems.
    bool setSpec(const QString& name, const Spec& spec) override;
    void setSpecNone(const QString& name, bool value) override;
    // True when no flag was stored.
    bool getSpecNone(const QString& name) const override;
    // An empty list while none is attached.
    const Fields& getFields() const override;

    const SpecMap& specMap() const { return m_specs; }
    const SubsystemCollection* collection() const { return m_collection; }

protected:
    // "<name>: SubsystemCollection is not initialized" for a null collection;
    // "<name>: Can't find %1 subsystem specification" for the first subsystem the
    // collection lacks (or that has no variant). Each found subsystem starts on its
    // first (lowest) variant. Valid once all are found.
    FrontCodecInfo(const SubsystemCollection* collection, const Setup& setup);
    FrontCodecInfo(const FrontCodecInfo&) = default;
    FrontCodecInfo& operator=(const FrontCodecInfo&) = default;

private:
    QString m_name;
    QStringList m_subsystems;
    const Fields* m_fields = nullptr;
    const SubsystemCollection* m_collection = nullptr;
    SpecMap m_specs;
    QMap<QString, bool> m_specNone;
    bool m_setSpecClearsSpecNone = false;
};

} // namespace Codec
