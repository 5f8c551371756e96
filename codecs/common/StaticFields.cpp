/*
 * Adds one field per entry, in order, with names converted from Latin-1; the initializer-list
 * constructor hands its elements to the span constructor.
 */
#include "StaticFields.h"

namespace Codec {

StaticFields::StaticFields(const char* name, std::initializer_list<FieldEntry> entries)
    : StaticFields(name, std::span<const FieldEntry>(entries.begin(), entries.size()))
{
}

StaticFields::StaticFields(const char* name, std::span<const FieldEntry> entries)
    : Fields(QString::fromLatin1(name))
{
    for (const FieldEntry& entry : entries)
        add(entry.type, QString::fromLatin1(entry.name), QString(""));
}

} // namespace Codec
