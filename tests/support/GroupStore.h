#pragma once
// A codec through the codec groups as a host builds them: a private "zr" store (the
// XDG config home in a temporary folder), the codec alone in the collection register and
// one group entry, group<link> over that link, written with use_filter 1 and its keys.

#include "CodecGroup.h"
#include "Decoder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace Codec {
class CodecCollection;
class CodecInfo;
}

namespace zrtest {

class GroupStore {
public:
    using Keys = QList<std::pair<QString, QString>>;

    // The entry's link, its "name" and its "codec".
    GroupStore(int link, QString name, QString codec);
    ~GroupStore();
    GroupStore(const GroupStore&) = delete;
    GroupStore& operator=(const GroupStore&) = delete;

    // Points XDG_CONFIG_HOME at the private folder; false when it could not be made.
    bool useHome();
    // Puts info alone in the collection register; false when the collection refuses it.
    bool registerCodec(const Codec::CodecInfo* info);
    // Empties the register (groups built on it must be gone first).
    void unregister();
    // Removes the store's zr.conf.
    void clear();
    // Writes the entry with these "specs" and keys, and builds its groups.
    std::unique_ptr<CodecGroup> group(const Keys& keys, const QString& specs = QString("")) const;

private:
    QTemporaryDir m_home;
    int m_link;
    QString m_name;
    QString m_codec;
    std::unique_ptr<Codec::CodecCollection> m_codecs;
};

// Decodes the frame and gives the filter's verdict.
bool filterPasses(Codec::Decoder* decoder, const QByteArray& frame);

} // namespace zrtest
