#pragma once

#include <string>
#include <vector>

namespace engine {
class LevelMessage;
}

namespace enginetest {

// The lines of list n (0 full, 1 short, 2 hex) of one level; a marked line is prefixed
// with "!" in the dump only.
std::vector<std::string> levelLines(const engine::LevelMessage* level, int n);

} // namespace enginetest
