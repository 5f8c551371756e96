#include "Ss7Fields.h"

#include <array>

namespace Codec {

namespace {

constexpr std::array<FieldEntry, 10> kEntries{{
    {fieldType(FieldType::Proto), "Proto"},
    {fieldType(FieldType::Type), "Type"},
    {fieldType(FieldType::NI), "NI"},
    {fieldType(FieldType::OPC), "OPC"},
    {fieldType(FieldType::DPC), "DPC"},
    {fieldType(FieldType::CIC), "CIC"},
    {fieldType(FieldType::CgPN), "CgPN"},
    {fieldType(FieldType::CdPN), "CdPN"},
    {fieldType(FieldType::CV), "CV"},
    {fieldType(FieldType::Info), "Info"},
}};

} // namespace

std::span<const FieldEntry> ss7FieldEntries()
{
    return kEntries;
}

} // namespace Codec
