/*
 * Loads the codec collection from the build's directory and makes a decoder from it, where each
 * step that fails returns null with its own error text.
 */
#include "InstalledDecoder.h"

#include "CodecCollection.h"

QString installedCodecDir()
{
    return QStringLiteral(ZR_CODEC_DIR);
}

std::unique_ptr<Codec::Decoder> installedDecoder(const QString& codecName, QString* error)
{
    Codec::CollectionRegister::loadAll(QStringLiteral("codecs.conf"), installedCodecDir());
    if (!Codec::CollectionRegister::collection) {
        *error = Codec::CollectionRegister::dlerror;
        return nullptr;
    }
    const Codec::CodecInfo* info = (*Codec::CollectionRegister::collection)[codecName];
    // An empty dlerror is taken to mean that the codec is not listed; otherwise the loader's
    // message is passed on.
    if (!info) {
        *error = Codec::CollectionRegister::dlerror.isEmpty()
            ? QStringLiteral("no codec %1 in %2/codecs.conf").arg(codecName, installedCodecDir())
            : Codec::CollectionRegister::dlerror;
        return nullptr;
    }
    std::unique_ptr<Codec::Decoder> decoder(info->newDecoder());
    // The message is copied out before the return destroys the unready decoder.
    if (!decoder || !decoder->isReady()) {
        *error = decoder ? decoder->errorMessage() : QStringLiteral("no decoder");
        return nullptr;
    }
    return decoder;
}
