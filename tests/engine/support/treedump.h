#pragma once

#include <string>

namespace engine {
class CTree;
}

namespace enginetest {

// "name=value" per entry, a branch in braces, entries joined by ','; a removed entry
// shows as "~=value", an unnamed id as "#id". A null tree gives "null".
std::string dumpTree(const engine::CTree* tree);

} // namespace enginetest
