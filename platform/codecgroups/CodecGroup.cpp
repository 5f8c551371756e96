#include "CodecGroup.h"

#include "CodecCollection.h"
#include "Config.h"
#include "GroupList.h"
#include "VariantTuning.h"

#include <QDebug>

#include <exception>

namespace {

constexpr int SectionCount = 4;
const QString KeyName = QStringLiteral("name");
const QString KeyLinks = QStringLiteral("links");
const QString KeyCodec = QStringLiteral("codec");
const QString KeySpecs = QStringLiteral("specs");
const QString KeyUseFilter = QStringLiteral("use_filter");

class GroupBuilder {
public:
    GroupBuilder(Config& config, int section, const QString& name)
        : m_config(config), m_prefix(QStringLiteral("CodecGroup: group%1 '%2': ").arg(section).arg(name))
    {
    }

    void warn(const QString& reason) const { qWarning().noquote() << m_prefix + reason; }

    // Steps 1-3: the codec, its tuned info and a ready decoder; false on failure.
    bool makeDecoder(std::unique_ptr<Codec::CodecInfo>& info, std::unique_ptr<Codec::Decoder>& decoder) const
    {
        const QString codec = m_config.readEntry(KeyCodec);
        const Codec::CodecCollection* collection = Codec::CollectionRegister::collection;
        const Codec::CodecInfo* known = collection ? (*collection)[codec] : nullptr;
        if (!known) {
            warn(QStringLiteral("unknown codec '%1'").arg(codec));
            return false;
        }
        const QString specs = m_config.readEntry(KeySpecs);
        QString error;
        info = Codec::tuneCodecSpecs(known, specs, &error);
        if (!info) {
            warn(QStringLiteral("%1, using the default variants").arg(error));
            info = Codec::tuneCodecSpecs(known, QString(""), &error);
            if (!info) {
                warn(error);
                return false;
            }
        }
        decoder.reset(info->newDecoder());
        if (!decoder) {
            warn(QStringLiteral("codec made no decoder"));
            return false;
        }
        if (!decoder->isReady()) {
            warn(QStringLiteral("decoder not ready: %1").arg(decoder->errorMessage()));
            decoder.reset();
            return false;
        }
        return true;
    }

    // Present, non-empty stored values only: empty means "any" and is never passed.
    void applyFilter(Codec::Decoder& decoder) const
    {
        Codec::Decoder::Filter* filter = decoder.filter();
        if (!filter)
            return;
        for (const QString& key : filter->getFields()) {
            const QString value = m_config.readEntry(key);
            if (value.isEmpty())
                continue;
            if (!filter->setField(key, value))
                qDebug().noquote() << m_prefix + QStringLiteral("filter refused %1='%2'").arg(key, value);
        }
        filter->enabled = m_config.readEntry(KeyUseFilter) == QLatin1String("1");
    }

private:
    Config& m_config;
    QString m_prefix;
};

} // namespace

CodecGroup::CodecGroup(Config& config, bool withFilter) : m_state(build(config, withFilter)) {}

CodecGroup::~CodecGroup() = default;

void CodecGroup::refresh(Config& config, bool withFilter)
{
    State fresh = build(config, withFilter);
    std::swap(m_state, fresh);
}

Codec::Decoder* CodecGroup::decoder(unsigned link) const
{
    return link < LinkCount ? m_state.links[link] : nullptr;
}

CodecGroup::State CodecGroup::build(Config& config, bool withFilter)
{
    State state;
    const QString previousGroup = config.group();
    std::array<int, LinkCount> owner;
    owner.fill(-1);
    for (int section = 0; section < SectionCount; ++section) {
        config.setGroup(QStringLiteral("group%1").arg(section));
        const QString name = config.readEntry(KeyName);
        if (name.isEmpty())
            continue;
        GroupBuilder group(config, section, name);
        QList<unsigned> links;
        for (const QString& element : config.readListEntry(KeyLinks, QLatin1Char(','))) {
            const int link = GroupList::parseLink(element);
            if (link < 0) {
                group.warn(QStringLiteral("link '%1' is not 0..3, skipped").arg(element));
                continue;
            }
            const auto slot = static_cast<unsigned>(link);
            if (owner[slot] >= 0 && owner[slot] != section) {
                group.warn(QStringLiteral("link %1 already in group%2, skipped").arg(link).arg(owner[slot]));
                continue;
            }
            if (!links.contains(slot))
                links << slot;
            owner[slot] = section;
        }
        if (links.isEmpty()) {
            group.warn(QStringLiteral("no usable link"));
            continue;
        }
        Built built;
        try {
            if (!group.makeDecoder(built.info, built.decoder))
                continue;
            if (withFilter)
                group.applyFilter(*built.decoder);
            else if (built.decoder->filter())
                built.decoder->filter()->enabled = false;
        } catch (const std::exception& e) {
            group.warn(QStringLiteral("codec failed: %1").arg(QString::fromLocal8Bit(e.what())));
            continue;
        } catch (...) {
            group.warn(QStringLiteral("codec failed"));
            continue;
        }
        for (unsigned link : links)
            state.links[link] = built.decoder.get();
        state.groups.push_back(std::move(built));
    }
    config.setGroup(previousGroup);
    return state;
}
