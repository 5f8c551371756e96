#pragma once

#include "ccs7.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace ss7test {

// The real mtp2.db for "mtp2", else tests/ss7/data/stack_<name>.db.
QString descriptionPath(const QString& name);
// A root holding the named descriptions; null (with a warning) when one fails to load.
std::unique_ptr<ss7::CCS7> rootWith(const QStringList& names);
// Octets of a hex text; blanks are ignored.
std::vector<uint8_t> octets(const char* hex);

} // namespace ss7test
