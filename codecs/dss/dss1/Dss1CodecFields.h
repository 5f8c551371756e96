#pragma once
// The field list both DSS1 codecs share, "Dss1CodecFields": eight summary fields keyed 0-7.

#include "StaticFields.h"

namespace Codec {

// Keys of Dss1CodecFields, in creation order.
enum class Dss1Field : long { Proto, Type, TEI, CIC, Info, CgPN, CdPN, CV };

// Field types the DSS1 getters serve; type 42 carries the TEI.
enum class Dss1FieldType : long {
    Proto = 30, Type = 40, TEI = 42, CIC = 44, CgPN = 45, CdPN = 46, CV = 47, Info = 50,
};

extern const StaticFields Dss1CodecFields;

} // namespace Codec
