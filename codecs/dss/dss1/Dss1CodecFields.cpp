#include "Dss1CodecFields.h"

namespace Codec {

const StaticFields Dss1CodecFields("Dss1CodecFields", {
    {30, "Proto"}, {40, "Type"}, {42, "TEI"}, {44, "CIC"},
    {50, "Info"}, {45, "CgPN"}, {46, "CdPN"}, {47, "CV"},
});

} // namespace Codec
