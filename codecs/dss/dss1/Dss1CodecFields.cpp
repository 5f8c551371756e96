/*
 * Defines the shared field list; the entries must keep the order of Dss1Field, so CIC, the fourth,
 * has key 3.
 */
#include "Dss1CodecFields.h"

namespace Codec {

const StaticFields Dss1CodecFields("Dss1CodecFields", {
    {fieldType(FieldType::Proto), "Proto"}, {fieldType(FieldType::Type), "Type"},
    {fieldType(TeiFieldType), "TEI"}, {fieldType(FieldType::CIC), "CIC"},
    {fieldType(FieldType::Info), "Info"}, {fieldType(FieldType::CgPN), "CgPN"},
    {fieldType(FieldType::CdPN), "CdPN"}, {fieldType(FieldType::CV), "CV"},
});

} // namespace Codec
