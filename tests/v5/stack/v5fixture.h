#pragma once

#include "v5.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class LevelMessage;
}

namespace v5test {

// "lapv5" and "v5" are the real descriptions; any other name is
// tests/v5/data/<name>.db.
QString descriptionPath(const QString& name);
// A root holding the named descriptions; null (with a warning) when one fails to load.
std::unique_ptr<v5::V5> rootWith(const QStringList& names);
// Octets of a hex text; blanks are ignored.
std::vector<uint8_t> octets(const char* hex);
// Every full-list line of every level, each followed by "\n".
QString listing(const engine::LevelMessage& chain);
// The levels' count, marked or not.
int levelCount(const engine::LevelMessage& chain);

} // namespace v5test
