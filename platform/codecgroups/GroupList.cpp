#include "GroupList.h"

namespace {

bool isLink(int link)
{
    return link >= 0 && link < GroupList::LinkCount;
}

} // namespace

QString GroupList::newGroup(const QString& name, int section)
{
    if (groups.size() >= MaxGroups)
        return QString("");
    if (section == -1)
        section = freeSection();
    if (section < 0 || section >= MaxGroups || inSection(section))
        return QString("");
    QString chosen = name;
    if (name.isNull()) {
        for (int n = 1; chosen.isNull() || groups.contains(chosen); ++n)
            chosen = QStringLiteral("Group %1").arg(n);
    } else if (name.trimmed().isEmpty() || groups.contains(name)) {
        return QString("");
    }
    groups.insert(chosen, Group{chosen, {}, section});
    return chosen;
}

bool GroupList::removeGroup(const QString& name)
{
    const auto it = groups.find(name);
    if (it == groups.end())
        return false;
    for (int link : it->links)
        links.removeAll(link);
    groups.erase(it);
    return true;
}

bool GroupList::renameGroup(const QString& oldName, const QString& newName)
{
    if (!groups.contains(oldName) || newName.trimmed().isEmpty())
        return false;
    if (newName == oldName)
        return true;
    if (groups.contains(newName))
        return false;
    Group group = groups.take(oldName);
    group.name = newName;
    groups.insert(newName, group);
    return true;
}

bool GroupList::addLink(const QString& name, int link)
{
    const auto it = groups.find(name);
    if (it == groups.end() || !isLink(link) || links.contains(link))
        return false;
    it->links << link;
    links << link;
    return true;
}

bool GroupList::removeLink(const QString& name, int link)
{
    const auto it = groups.find(name);
    if (it == groups.end() || !isLink(link) || !it->links.contains(link))
        return false;
    it->links.removeAll(link);
    links.removeAll(link);
    return true;
}

int GroupList::freeSection() const
{
    for (int section = 0; section < MaxGroups; ++section) {
        if (!inSection(section))
            return section;
    }
    return -1;
}

const Group* GroupList::inSection(int section) const
{
    for (const Group& group : groups) {
        if (group.section == section)
            return &group;
    }
    return nullptr;
}

int GroupList::parseLink(const QString& element)
{
    const QString text = element.trimmed();
    if (text.isEmpty())
        return -1;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return -1;
    }
    bool ok = false;
    const unsigned link = text.toUInt(&ok, 10);
    return ok && link < LinkCount ? static_cast<int>(link) : -1;
}
