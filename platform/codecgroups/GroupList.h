#pragma once
// Link groups as the filter setup edits them: up to four named groups, each
// holding some of the links 0..3, every link in at most one group.

#include <QList>
#include <QMap>
#include <QString>

struct Group {
    QString name;
    QList<int> links;
    // The store section "group<section>" the group is kept in, 0..3.
    int section = -1;
};

class GroupList {
public:
    static constexpr int MaxGroups = 4;
    static constexpr int LinkCount = 4;

    // A null name takes the lowest free "Group N"; section -1 takes the lowest free
    // section. Returns the new group's name, or "" for a blank or existing name, a
    // fifth group, or a section that is taken or outside 0..3.
    QString newGroup(const QString& name = QString(), int section = -1);
    // Frees the group's links and its section. False when there is no such group.
    bool removeGroup(const QString& name);
    // Keeps the links and the section.
    bool renameGroup(const QString& oldName, const QString& newName);
    // False for a missing group, a link outside 0..3 or one already in use.
    bool addLink(const QString& name, int link);
    // False for a missing group, a link outside 0..3 or one the group lacks.
    bool removeLink(const QString& name, int link);

    // The lowest section no group holds, or -1.
    int freeSection() const;
    // The group kept in the section, or null.
    const Group* inSection(int section) const;
    // A stored link element: a decimal 0..3 once trimmed, else -1.
    static int parseLink(const QString& element);

    QMap<QString, Group> groups;
    // The links in use, in the order they were added.
    QList<int> links;
};
