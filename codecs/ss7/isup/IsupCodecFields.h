#pragma once
// The field list of the ISUP codec, "IsupCodecFields": the ten SS7 summary fields keyed 0-9.

#include "Ss7Fields.h"
#include "StaticFields.h"

namespace Codec {

extern const StaticFields IsupCodecFields;

} // namespace Codec
