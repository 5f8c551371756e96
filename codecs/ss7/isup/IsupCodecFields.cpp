#include "IsupCodecFields.h"

namespace Codec {

const StaticFields IsupCodecFields("IsupCodecFields", {
    {30, "Proto"}, {40, "Type"}, {41, "NI"}, {42, "OPC"}, {43, "DPC"},
    {44, "CIC"}, {45, "CgPN"}, {46, "CdPN"}, {47, "CV"}, {50, "Info"},
});

} // namespace Codec
