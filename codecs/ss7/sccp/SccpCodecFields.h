#pragma once
// The field list of the SCCP/TCAP codec, "SccpCodecFields": the ten SS7 summary fields
// keyed 0-9.

#include "Ss7Fields.h"
#include "StaticFields.h"

namespace Codec {

extern const StaticFields SccpCodecFields;

} // namespace Codec
