#include "V5CodecFields.h"

#include "FieldType.h"

#include <array>

namespace Codec {

namespace {

constexpr std::array<FieldEntry, 3> kEntries{{
    {fieldType(FieldType::Proto), "Proto"},
    {fieldType(FieldType::Type), "Type"},
    {fieldType(FieldType::Info), "Info"},
}};

} // namespace

const StaticFields V5CodecFields("V5CodecFields", std::span<const FieldEntry>(kEntries));

} // namespace Codec
