#pragma once
// The summary fields every SS7 codec front lists: ten fields keyed 0-9, the same types
// in the same order in each codec's own list.

#include "FieldType.h"
#include "StaticFields.h"

#include <span>

namespace Codec {

// Keys of an SS7 front's field list, in creation order.
enum class Ss7Field : long { Proto, Type, NI, OPC, DPC, CIC, CgPN, CdPN, CV, Info };

// Proto 30, Type 40, NI 41, OPC 42, DPC 43, CIC 44, CgPN 45, CdPN 46, CV 47, Info 50.
std::span<const FieldEntry> ss7FieldEntries();

} // namespace Codec
