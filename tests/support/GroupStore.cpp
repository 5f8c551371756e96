/*
 * Writes one group entry to a configuration store and builds a codec group from it, over a
 * collection holding a single codec. Call useHome first, so that the store lands in the private
 * folder, then registerCodec, then group as often as needed.
 */
#include "GroupStore.h"

#include "CodecCollection.h"
#include "Config.h"

#include <QFile>
#include <QStringList>

namespace zrtest {

GroupStore::GroupStore(int link, QString name, QString codec)
    : m_link(link), m_name(std::move(name)), m_codec(std::move(codec))
{
}

GroupStore::~GroupStore()
{
    unregister();
}

bool GroupStore::useHome()
{
    if (!m_home.isValid())
        return false;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    return true;
}

bool GroupStore::registerCodec(const Codec::CodecInfo* info)
{
    m_codecs = std::make_unique<Codec::CodecCollection>();
    if (!m_codecs->add(info))
        return false;
    // m_codecs keeps ownership, so the register has to let go of the pointer before this object is
    // gone.
    Codec::CollectionRegister::collection = m_codecs.get();
    return true;
}

void GroupStore::unregister()
{
    // Takes out this object's own collection only; one registered by others since then stays.
    if (m_codecs && Codec::CollectionRegister::collection == m_codecs.get())
        Codec::CollectionRegister::collection = nullptr;
}

void GroupStore::clear()
{
    QFile::remove(m_home.filePath("zr/zr.conf"));
}

std::unique_ptr<CodecGroup> GroupStore::group(const Keys& keys, const QString& specs) const
{
    Config config(QStringLiteral("zr"), Config::User);
    // Link 3 gives the section "group3" with links "3".
    config.setGroup(QStringLiteral("group%1").arg(m_link));
    config.writeEntry(QStringLiteral("name"), m_name);
    config.writeEntry(QStringLiteral("links"), QStringList{QString::number(m_link)});
    config.writeEntry(QStringLiteral("codec"), m_codec);
    config.writeEntry(QStringLiteral("use_filter"), QStringLiteral("1"));
    config.writeEntry(QStringLiteral("specs"), specs);
    // A pair that repeats a fixed key, such as use_filter, is written after it.
    for (const auto& [key, value] : keys)
        config.writeEntry(key, value);
    config.sync();
    return std::make_unique<CodecGroup>(config, true);
}

bool filterPasses(Codec::Decoder* decoder, const QByteArray& frame)
{
    decoder->decode(frame.constData(), static_cast<unsigned>(frame.size()));
    return decoder->filterPassed();
}

} // namespace zrtest
