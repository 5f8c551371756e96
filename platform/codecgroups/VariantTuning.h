#pragma once

#include "CodecInfo.h"

#include <QString>

#include <memory>

namespace Codec {

// A copy of info with the variants named in specs, one title per subsystem joined
// with "|" ("None" or empty keeps the default), and spec-none set for every
// subsystem. Null, with the reason in *error, for a missing or invalid info or an
// unknown title. The original info is not changed.
std::unique_ptr<CodecInfo> tuneCodecSpecs(const CodecInfo* info, const QString& specs, QString* error = nullptr);

} // namespace Codec
