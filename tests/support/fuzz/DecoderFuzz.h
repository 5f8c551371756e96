#pragma once
// What the codecs' decoder fuzz targets share: a decoder with its filter on and keys
// set, and the calls a host makes on each input. Built with the targets in the fuzz
// build (clang, libFuzzer) and in their replay programs elsewhere.

#include "Decoder.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Codec {
class CodecInfo;
class SubsystemCollection;
}

namespace zrfuzz {

using Keys = std::vector<std::pair<const char*, const char*>>;

// Adds a variant of subsystem to c: the description file in the folder dir (ending in
// "/"), under title, with text and display (the title when null).
void addVariant(Codec::SubsystemCollection& c, const char* dir, const char* subsystem, const char* title,
                const char* file, const char* text = nullptr, const char* display = nullptr);

// A new decoder of info with its filter on and keys set; aborts, naming program, when
// no ready decoder with a filter can be had.
std::unique_ptr<Codec::Decoder> filteredDecoder(const Codec::CodecInfo& info, const Keys& keys,
                                                const char* program);

// decode(), then the fields -1 to lastField, the field named field, the whole listing,
// the text of subsystem, the filter's verdict and the highlight.
void hostCalls(Codec::Decoder& decoder, const uint8_t* data, size_t size, long lastField,
               const QString& field, const QString& subsystem);

} // namespace zrfuzz
