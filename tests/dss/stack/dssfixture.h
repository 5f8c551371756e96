#pragma once

#include "dss.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class LevelMessage;
}

namespace dsstest {

// The installed copy for "lapd", "dss1", "edss1" and "abis"; else tests/dss/data/<name>.db.
QString descriptionPath(const QString& name);
// A root holding the named descriptions; null (with a warning) when one fails to load.
std::unique_ptr<dss::DSS> rootWith(const QStringList& names);
// Octets of a hex text; blanks are ignored.
std::vector<uint8_t> octets(const char* hex);
// Every line of every level, full lists, marked lines prefixed with "!".
QStringList listing(const engine::LevelMessage* top);
// True when a level of the chain is marked.
bool marked(const engine::LevelMessage* top);

} // namespace dsstest
