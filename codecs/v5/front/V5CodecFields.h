#pragma once
// The field list of the V5 codec, "V5CodecFields": Proto, Type and Info, keyed 0-2.

#include "StaticFields.h"

namespace Codec {

extern const StaticFields V5CodecFields;

} // namespace Codec
