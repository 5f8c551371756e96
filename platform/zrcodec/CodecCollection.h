#pragma once
// The codecs that the loaded plug-ins registered, and the loader that fills them.

#include "CodecInfo.h"
#include "Subsystem.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace Codec {

class CodecCollection {
public:
    CodecCollection() = default;
    CodecCollection(const CodecCollection&) = delete;
    CodecCollection& operator=(const CodecCollection&) = delete;

    // Names in registration order.
    const QStringList& getNames() const { return m_names; }
    // Null for an unknown name.
    const CodecInfo* operator[](const QString& name) const { return m_codecs.value(name, nullptr); }
    int count() const { return static_cast<int>(m_names.size()); }

    // The info stays owned by its plug-in. False when the name is taken.
    bool add(const CodecInfo* info);

private:
    QStringList m_names;
    QMap<QString, const CodecInfo*> m_codecs;
};

// Loads codecs.conf and the plug-ins it names, once per process.
class CollectionRegister {
public:
    // Returns the number of codecs in the collection. Relative paths resolve against
    // the program's directory; problems are appended to dlerror and loading goes on.
    static int loadAll(const QString& configurationFile, const QString& directory);

    // Null before the first load.
    static CodecCollection* collection;
    static SubsystemCollection* subsystems;
    // Null when nothing failed; else one line per problem, joined with "\n".
    static QString dlerror;
};

} // namespace Codec

// The entry point every codec plug-in exports: a static, null-terminated array.
extern "C" {
using CodecRegisterFunction = Codec::CodecInfo** (*)(const Codec::SubsystemCollection*);
}

#define ZR_CODEC_EXPORT __attribute__((visibility("default")))

extern "C" ZR_CODEC_EXPORT Codec::CodecInfo** codec_register_v2_0(const Codec::SubsystemCollection* subsystems);
