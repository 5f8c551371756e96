#include "SccpCodecFields.h"

namespace Codec {

const StaticFields SccpCodecFields("SccpCodecFields", ss7FieldEntries());

} // namespace Codec
