#include "IsupCodecFields.h"

namespace Codec {

const StaticFields IsupCodecFields("IsupCodecFields", ss7FieldEntries());

} // namespace Codec
