// Named trace states, good and bad, for tests of trace readers.
#pragma once

#include "TraceFormat.h"

#include <string>
#include <vector>

namespace tg {

// The names `state` accepts; "n=<count>" stands for the counted form.
std::vector<std::string> fixtureNames();

// Builds fixture name into *out. False with a message when the name is unknown.
bool buildFixture(const std::string& name, Bytes* out, std::string* error);

} // namespace tg
