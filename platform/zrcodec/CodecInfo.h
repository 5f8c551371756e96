#pragma once
// The interface of one codec, as hosts and the framework see it.

#include "Fields.h"
#include "Variant.h"
#include "Subsystem.h"

#include <QString>
#include <QStringList>

namespace Codec {

class Decoder;

class CodecInfo {
public:
    virtual ~CodecInfo();
    // A new heap copy; it shares the collection, the field list and the specs.
    virtual CodecInfo* duplicate() const = 0;
    virtual const QString& getName() const = 0;
    // Subsystem (layer) names in layer order.
    virtual const QStringList& getSubsystems() const = 0;
    virtual const Subsystem* getSubsystem(const QString& name) const = 0;
    // The chosen variant of a subsystem.
    virtual const Spec* getSpec(const QString& name) const = 0;
    virtual bool setSpec(const QString& name, const Spec& spec) = 0;
    virtual void setSpecNone(const QString& name, bool value) = 0;
    // True: frames whose deepest layer is this subsystem may pass the filter stage.
    virtual bool getSpecNone(const QString& name) const = 0;
    virtual const Fields& getFields() const = 0;
    // A new decoder owned by the caller; it keeps its own duplicate() of this info.
    virtual Decoder* newDecoder() const = 0;

    bool isValid() const { return m_valid; }
    // Null when valid, else the reason.
    const QString& errorText() const { return m_error; }

protected:
    CodecInfo() = default;
    CodecInfo(const CodecInfo&) = default;
    CodecInfo& operator=(const CodecInfo&) = default;

    bool m_valid = false;
    QString m_error;
};

} // namespace Codec
