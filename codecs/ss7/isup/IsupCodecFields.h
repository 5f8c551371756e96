#pragma once
// The field list of the ISUP codec, "IsupCodecFields": ten summary fields keyed 0-9.

#include "StaticFields.h"

namespace Codec {

// Keys of IsupCodecFields, in creation order.
enum class IsupField : long { Proto, Type, NI, OPC, DPC, CIC, CgPN, CdPN, CV, Info };

// Field types the ISUP getters serve.
enum class IsupFieldType : long {
    Proto = 30, Type = 40, NI = 41, OPC = 42, DPC = 43, CIC = 44, CgPN = 45, CdPN = 46, CV = 47,
    Info = 50,
};

extern const StaticFields IsupCodecFields;

} // namespace Codec
