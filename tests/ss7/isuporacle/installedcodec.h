#pragma once

#include "CodecCollection.h"
#include "Decoder.h"

#include <QString>

#include <memory>

// A decoder of the installed SS7/ISUP plug-in, from build/bin/codecs/codecs.conf; null
// with *error set when the collection, the codec or a ready decoder can't be had.
inline std::unique_ptr<Codec::Decoder> installedIsupDecoder(QString* error)
{
    Codec::CollectionRegister::loadAll(QStringLiteral("codecs.conf"), QStringLiteral(ZR_CODEC_DIR));
    if (!Codec::CollectionRegister::collection) {
        *error = Codec::CollectionRegister::dlerror;
        return nullptr;
    }
    const Codec::CodecInfo* info =
        (*Codec::CollectionRegister::collection)[QStringLiteral("SS7/ISUP")];
    if (!info) {
        *error = Codec::CollectionRegister::dlerror;
        return nullptr;
    }
    std::unique_ptr<Codec::Decoder> decoder(info->newDecoder());
    if (!decoder || !decoder->isReady()) {
        *error = decoder ? decoder->errorMessage() : QStringLiteral("no decoder");
        return nullptr;
    }
    return decoder;
}
