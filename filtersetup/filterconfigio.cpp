#include "filterconfigio.h"

#include "Config.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace zrfilterconf {

namespace {

const QString KeyName = QStringLiteral("name");
const QString KeyLinks = QStringLiteral("links");
const QString ShowUnknownPrefix = QStringLiteral("show_unknown_");
const QString SectionMain = QStringLiteral("main");

void skip(int section, const QString& name, const QString& reason)
{
    qDebug().noquote() << QStringLiteral("group%1 '%2': %3").arg(section).arg(name, reason);
}

bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_]+\\z"));
    return plain.match(name).hasMatch();
}

// The "any" text of a key is written empty.
QString storedBaseValue(const QString& key, const QString& value)
{
    const QString text = value.trimmed();
    const bool number = key == QLatin1String("cgpn") || key == QLatin1String("cdpn");
    if (text == (number ? QLatin1String("*") : QLatin1String("-1")))
        return QString("");
    return text;
}

// The decimal codes of a selection joined with ","; null when there is none.
QString storedCodes(const QString& selected)
{
    QStringList codes;
    for (const QString& piece : selected.split(QLatin1Char(','))) {
        const QString code = piece.trimmed();
        bool ok = false;
        code.toUInt(&ok, 10);
        if (ok && !code.startsWith(QLatin1Char('+')))
            codes << code;
    }
    return codes.isEmpty() ? QString() : codes.join(QLatin1Char(','));
}

// Keys a list part must not write over: the group's own and the base keys.
bool partNameAllowed(const QString& part, const QMap<QString, QString>& base)
{
    if (!isPlainName(part) || part == KeyName || part == KeyLinks || base.contains(part))
        return false;
    return !base.contains(ShowUnknownPrefix + part);
}

using Sink = std::function<void(const QString& key, const QString& value)>;

void writeSection(const Sink& write, int section, const SectionMap& map, bool report)
{
    const QMap<QString, QString> base = map.value(BasePart);
    for (auto it = base.constBegin(); it != base.constEnd(); ++it) {
        if (!isPlainName(it.key()) || it.key() == KeyName || it.key() == KeyLinks) {
            if (report)
                qDebug().noquote() << QStringLiteral("group%1: key '%2' not written").arg(section).arg(it.key());
            continue;
        }
        write(it.key(), storedBaseValue(it.key(), it.value()));
    }
    for (auto part = map.constBegin(); part != map.constEnd(); ++part) {
        if (part.key() == BasePart)
            continue;
        if (!partNameAllowed(part.key(), base)) {
            if (report)
                qDebug().noquote() << QStringLiteral("group%1: part '%2' not written").arg(section).arg(part.key());
            continue;
        }
        const bool inUse = part->value(KeyInUse) == QLatin1String("1");
        write(part.key(), inUse ? storedCodes(part->value(KeyNumbersSelected)) : QString());
        write(ShowUnknownPrefix + part.key(), part->value(KeyShowUnknown));
    }
}

} // namespace

QString sectionName(int section)
{
    return QStringLiteral("group%1").arg(section);
}

GroupList loadGroups(Config& config)
{
    GroupList groups;
    for (int section = 0; section < GroupList::MaxGroups; ++section) {
        config.setGroup(sectionName(section));
        const QString name = config.readEntry(KeyName);
        if (name.isEmpty())
            continue;
        if (name.trimmed().isEmpty()) {
            skip(section, name, QStringLiteral("blank name, section skipped"));
            continue;
        }
        if (groups.groups.contains(name)) {
            skip(section, name, QStringLiteral("name already used by group%1, section skipped")
                                    .arg(groups.groups.value(name).section));
            continue;
        }
        groups.newGroup(name, section);
        for (const QString& element : config.readListEntry(KeyLinks, QLatin1Char(','))) {
            const int link = GroupList::parseLink(element);
            if (link < 0)
                skip(section, name, QStringLiteral("link '%1' is not 0..3, skipped").arg(element));
            else if (groups.links.contains(link))
                skip(section, name, QStringLiteral("link %1 already in use, skipped").arg(link));
            else
                groups.addLink(name, link);
        }
    }
    config.setGroup(QString());
    return groups;
}

void saveGroups(Config& config, const GroupList& groups, bool whole, const QSet<int>& freed,
                const QSet<int>& newSections)
{
    for (const Group& group : groups.groups) {
        config.setGroup(sectionName(group.section));
        config.writeEntry(KeyName, group.name);
        QStringList links;
        for (int link : group.links)
            links << QString::number(link);
        config.writeEntry(KeyLinks, QString());
        config.writeEntry(KeyLinks, links, QLatin1Char(','));
        if (newSections.contains(group.section)) {
            config.writeEntry(KeyCodec, QString(""));
            config.writeEntry(KeySpecs, QString(""));
            config.writeEntry(KeyUseFilter, QStringLiteral("0"));
        }
    }
    for (int section = 0; section < GroupList::MaxGroups; ++section) {
        if (groups.inSection(section) || !(whole || freed.contains(section)))
            continue;
        config.setGroup(sectionName(section));
        config.writeEntry(KeyName, QString());
        config.writeEntry(KeyLinks, QString());
    }
    config.setGroup(QString());
}

void readFilterConfig(Config& config, const GroupList& groups, SectionMaps& maps)
{
    for (int section = 0; section < GroupList::MaxGroups; ++section) {
        if (!groups.inSection(section))
            continue;
        config.setGroup(sectionName(section));
        SectionMap& map = maps[static_cast<std::size_t>(section)];
        for (auto part = map.begin(); part != map.end(); ++part) {
            if (part.key() == BasePart) {
                for (auto it = part->begin(); it != part->end(); ++it)
                    it.value() = config.readEntry(it.key(), QString(""));
                continue;
            }
            const QString selected = config.readEntry(part.key());
            (*part)[KeyNumbersSelected] = selected;
            (*part)[KeyInUse] = selected.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            (*part)[KeyShowUnknown] = config.readEntry(ShowUnknownPrefix + part.key());
        }
    }
    config.setGroup(QString());
}

void writeFilterConfig(Config& config, const GroupList& groups, const SectionMaps& maps, const Paths& paths)
{
    for (int section = 0; section < GroupList::MaxGroups; ++section) {
        const Group* group = groups.inSection(section);
        if (!group)
            continue;
        config.setGroup(sectionName(section));
        config.writeEntry(KeyName, group->name);
        writeSection([&config](const QString& key, const QString& value) { config.writeEntry(key, value); },
                     section, maps[static_cast<std::size_t>(section)], true);
    }
    config.setGroup(SectionMain);
    config.writeEntry(QStringLiteral("codecs_path"), paths.codecsPath);
    config.writeEntry(QStringLiteral("widgets_path"), paths.widgetsPath);
    config.writeEntry(QStringLiteral("codecs_conf"), paths.codecsConf);
    config.setGroup(QString());
}

QStringList writtenLines(const GroupList& groups, const SectionMaps& maps)
{
    QStringList lines;
    for (int section = 0; section < GroupList::MaxGroups; ++section) {
        const Group* group = groups.inSection(section);
        if (!group)
            continue;
        const QString prefix = sectionName(section) + QLatin1Char('/');
        lines << prefix + KeyName + QLatin1Char('=') + group->name;
        QStringList links;
        for (int link : group->links)
            links << QString::number(link);
        lines << prefix + KeyLinks + QLatin1Char('=') + links.join(QLatin1Char(','));
        writeSection(
            [&lines, &prefix](const QString& key, const QString& value) {
                lines << prefix + key + (value.isNull() ? QStringLiteral("~") : QLatin1Char('=') + value);
            },
            section, maps[static_cast<std::size_t>(section)], false);
    }
    return lines;
}

bool allGroupsEqual(const GroupList& groups, const SectionMaps& maps)
{
    QList<QStringList> texts;
    for (int section = 0; section < GroupList::MaxGroups; ++section) {
        if (!groups.inSection(section))
            continue;
        QStringList text;
        const SectionMap& map = maps[static_cast<std::size_t>(section)];
        for (auto part = map.constBegin(); part != map.constEnd(); ++part) {
            text << part.key();
            if (part.key() == BasePart) {
                for (auto it = part->constBegin(); it != part->constEnd(); ++it)
                    text << it.key() << it.value();
                continue;
            }
            for (const QString& key : {KeyName, KeyInUse, KeyShowUnknown, KeyNumbersSelected})
                text << part->value(key);
        }
        texts << text;
    }
    if (texts.size() < 2)
        return false;
    for (const QStringList& text : texts) {
        if (text != texts.first())
            return false;
    }
    return true;
}

} // namespace zrfilterconf
