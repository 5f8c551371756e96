#pragma once
// The field types a codec's field list gives its summary fields; each front binds a
// getter to every type its list uses.

namespace Codec {

enum class FieldType : long {
    Proto = 30, Type = 40, NI = 41, OPC = 42, DPC = 43, CIC = 44, CgPN = 45, CdPN = 46, CV = 47,
    Info = 50,
};

constexpr long fieldType(FieldType type)
{
    return static_cast<long>(type);
}

} // namespace Codec
