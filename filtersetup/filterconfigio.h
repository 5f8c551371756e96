#pragma once
// The filter configuration in a Config store, without widgets: the groups' names
// and links, the four section maps, and the "main" section. docs/filter-config.md
// describes the format.

#include "GroupList.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class Config;

namespace zrfilterconf {

// Part name -> key -> value, as the filter widgets exchange it.
using SectionMap = QMap<QString, QMap<QString, QString>>;
using SectionMaps = std::array<SectionMap, GroupList::MaxGroups>;

inline const QString BasePart = QStringLiteral("__basename");
inline const QString KeyCodec = QStringLiteral("codec");
inline const QString KeyUseFilter = QStringLiteral("use_filter");
inline const QString KeySpecs = QStringLiteral("specs");
inline const QString KeyInUse = QStringLiteral("in_use");
inline const QString KeyShowUnknown = QStringLiteral("show_unknown");
inline const QString KeyNumbersSelected = QStringLiteral("numbers_selected");

// The directories and file written to "main", as configured (not resolved).
struct Paths {
    QString codecsPath = QStringLiteral("codecs");
    QString widgetsPath = QStringLiteral("widgets");
    QString codecsConf = QStringLiteral("codecs.conf");
};

QString sectionName(int section);

// The groups of "group0".."group3": a blank or repeated name skips its section, a
// link that is not 0..3 or already in use is skipped; each skip is a debug line.
GroupList loadGroups(Config& config);

// Writes "name" and "links" of every group into its own section; a section in
// newSections also gets "codec", "specs" and "use_filter" reset. "name" and "links"
// are cleared in every section without a group when whole, else only in freed.
void saveGroups(Config& config, const GroupList& groups, bool whole, const QSet<int>& freed = {},
                const QSet<int>& newSections = {});

// Reads the maps of the sections that hold a group; only keys a map already holds.
void readFilterConfig(Config& config, const GroupList& groups, SectionMaps& maps);

// Writes the maps of the sections that hold a group, then "main".
void writeFilterConfig(Config& config, const GroupList& groups, const SectionMaps& maps, const Paths& paths);

// What the two writers would store, one "group<i>/key=value" line each ("~" for
// null), in section order: equal lines mean nothing is left to write.
QStringList writtenLines(const GroupList& groups, const SectionMaps& maps);

// True when at least two sections hold a group and their settings agree.
bool allGroupsEqual(const GroupList& groups, const SectionMaps& maps);

} // namespace zrfilterconf
