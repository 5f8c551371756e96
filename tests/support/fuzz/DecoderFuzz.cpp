/*
 * Prepares decoders for fuzzing and drives them the way a host would. filteredDecoder returns a
 * decoder whose filter is already on, and hostCalls gives it one input and then reads the results
 * back, so decode() has to come first. addVariant fills the collection of descriptions.
 */
#include "DecoderFuzz.h"

#include "CodecInfo.h"
#include "Subsystem.h"
#include "Variant.h"

#include <cstdio>
#include <cstdlib>

namespace zrfuzz {

std::unique_ptr<Codec::Decoder> filteredDecoder(const Codec::CodecInfo& info, const Keys& keys,
                                                const char* program)
{
    std::unique_ptr<Codec::Decoder> decoder(info.newDecoder());
    // The null test comes first, because the other two and the error message need a decoder to
    // ask.
    if (!decoder || !decoder->isReady() || !decoder->filter()) {
        std::fprintf(stderr, "%s: decoder not ready: %s\n", program,
                     decoder ? qPrintable(decoder->errorMessage()) : "no decoder");
        std::abort();
    }
    // The filter is reached through the decoder and changed in place, so its settings go out with
    // the returned decoder.
    Codec::Decoder::Filter* filter = decoder->filter();
    filter->enabled = true;
    for (const auto& [key, value] : keys)
        filter->setField(QLatin1String(key), QLatin1String(value));
    return decoder;
}

void hostCalls(Codec::Decoder& d, const uint8_t* data, size_t size, long lastField, const QString& field,
               const QString& subsystem)
{
    d.decode(data, static_cast<unsigned>(size));
    // Starting at -1 also asks for a key below the first field.
    for (long key = -1; key <= lastField; ++key)
        (void)d.getField(key).size();
    (void)d.getField(field).size();
    (void)d.getAllAsText().size();
    (void)d.getTextBySubsystem(subsystem).size();
    (void)d.filterPassed();
    (void)d.highlight();
}

void addVariant(Codec::SubsystemCollection& c, const char* dir, const char* subsystem, const char* title,
                const char* file, const char* text, const char* display)
{
    const QString name = QLatin1String(title);
    c.add(QLatin1String(subsystem),
          std::make_unique<Codec::Spec>(name, text ? QLatin1String(text) : name,
                                        display ? QLatin1String(display) : name,
                                        QLatin1String(dir) + QLatin1String(file)));
}

} // namespace zrfuzz
