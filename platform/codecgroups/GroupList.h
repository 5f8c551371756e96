#pragma once
// Link groups as the filter setup edits them: up to four named groups, each
// holding some of the links 0..3, every link in at most one group.

#include <QList>
#include <QMap>
#include <QString>

struct Group {
    QString name;
    QList<int> links;
};

class GroupList {
public:
    static constexpr int MaxGroups = 4;
    static constexpr int LinkCount = 4;

    // A null name takes the lowest free "Group N". Returns the new group's name,
    // or "" for a blank or existing name or a fifth group.
    QString newGroup(const QString& name = QString());
    // Frees the group's links. False when there is no such group.
    bool removeGroup(const QString& name);
    bool renameGroup(const QString& oldName, const QString& newName);
    // False for a missing group, a link outside 0..3 or one already in use.
    bool addLink(const QString& name, int link);
    // False for a missing group, a link outside 0..3 or one the group lacks.
    bool removeLink(const QString& name, int link);

    QMap<QString, Group> groups;
    // The links in use, in the order they were added.
    QList<int> links;
};
