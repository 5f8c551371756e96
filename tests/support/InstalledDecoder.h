#pragma once
// A decoder of an installed codec plug-in, through the codec collection of
// build/bin/codecs/codecs.conf, as a host gets it.

#include "Decoder.h"

#include <QString>

#include <memory>

// A new decoder of the codec of that name, loaded through
// Codec::CollectionRegister::loadAll on the build's codecs directory; null with *error
// set when the collection, the codec or a ready decoder can't be had.
std::unique_ptr<Codec::Decoder> installedDecoder(const QString& codecName, QString* error);

// The build's codecs directory (build/bin/codecs).
QString installedCodecDir();
