#pragma once
// The field list both DSS1 codecs share, "Dss1CodecFields": eight summary fields keyed 0-7.

#include "FieldType.h"
#include "StaticFields.h"

namespace Codec {

// Keys of Dss1CodecFields, in creation order.
enum class Dss1Field : long { Proto, Type, TEI, CIC, Info, CgPN, CdPN, CV };

// The TEI goes under the type that the SS7 codecs use for the OPC, so the monitor
// lines it up with that column.
constexpr FieldType TeiFieldType = FieldType::OPC;

extern const StaticFields Dss1CodecFields;

} // namespace Codec
