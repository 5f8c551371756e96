/*
 * Builds the highlight colour table by reading two configuration stores into one map, the later
 * one overriding the earlier key by key. parse() fills in what a value lacks, and entry() answers
 * lookups within the key range.
 */
#include "RgbMap.h"

#include "Config.h"

#include <QStringList>

namespace {
const char* const Group = "RGB_MAP";
const char* const DefaultFile = "/etc/zr/zrrgbm.conf";
const char* const FileVariable = "ZR_RGBMAP_FILE";
const unsigned RgbMask = 0xFFFFFF;
} // namespace

QString RgbMap::filePath()
{
    const QString path = qEnvironmentVariable(FileVariable);
    return path.isEmpty() ? QString::fromLatin1(DefaultFile) : path;
}

RgbMap RgbMap::load()
{
    RgbMap map;
    {
        Config file(filePath(), Config::File);
        map.read(file);
    }
    // Must come second, because insert() replaces the pair already held; an empty user entry
    // leaves the file's pair in place.
    Config user(QStringLiteral("zrmon"), Config::User);
    map.read(user);
    return map;
}

std::optional<RgbMap::Pair> RgbMap::parse(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    const QStringList parts = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    bool fgOk = false;
    bool bgOk = false;
    const unsigned fg = parts.size() > 0 ? parts[0].toUInt(&fgOk, 16) : 0;
    const unsigned bg = parts.size() > 1 ? parts[1].toUInt(&bgOk, 16) : 0;
    if (fgOk && bgOk)
        return Pair{fg & RgbMask, bg & RgbMask};
    // A missing or unreadable half becomes the complement of the other: "ff0000" gives background
    // 00ffff. If neither half is readable, the fallback pair is used.
    if (fgOk)
        return Pair{fg & RgbMask, (fg ^ RgbMask) & RgbMask};
    if (bgOk)
        return Pair{(bg ^ RgbMask) & RgbMask, bg & RgbMask};
    return Pair{FallbackFg, FallbackBg};
}

void RgbMap::read(Config& s)
{
    const QString saved = s.group();
    s.setGroup(QString::fromLatin1(Group));
    for (int key = 0; key < KeyCount; ++key) {
        const std::optional<Pair> pair = parse(s.readEntry(QString::number(key)));
        if (pair)
            m_pairs.insert(key, *pair);
    }
    s.setGroup(saved);
}

std::optional<RgbMap::Pair> RgbMap::entry(unsigned long highlight) const
{
    const auto it = m_pairs.constFind(static_cast<int>(highlight));
    // The range test uses the full value, since the cast to int could cut a huge highlight down to
    // a valid key.
    if (highlight >= KeyCount || it == m_pairs.constEnd())
        return std::nullopt;
    return *it;
}
