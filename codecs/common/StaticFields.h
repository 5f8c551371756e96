#pragma once
// A codec plug-in's field list: one static object, built when the plug-in loads and
// emptied (every description deleted, then the list) when it unloads.

#include "Fields.h"

#include <initializer_list>
#include <span>

namespace Codec {

struct FieldEntry {
    long type;
    const char* name;
};

// Keys follow the entries' order; every text is "".
class StaticFields : public Fields {
public:
    StaticFields(const char* name, std::initializer_list<FieldEntry> entries);
    StaticFields(const char* name, std::span<const FieldEntry> entries);
};

} // namespace Codec
