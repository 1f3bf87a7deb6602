#pragma once

#include <QByteArray>
#include <QString>

#include "decoders/codec/vips.h"

namespace orvane::decoders {

// The ImageMagick reader forced for an extension (lower case) whose content its sniffing misreads
// ("TGA" for tga, icb, vda, vst...); empty for any other extension.
QString forced_magick_format(const QString& ext);
// A PCX header, including version 4, which ImageMagick's sniffing misses.
bool looks_like_pcx(const QByteArray& head);
// Our format identifier for an image a vips loader (nickname) opened; head is the file's start.
QString format_from_loader(const vips::VImage& image, const QString& loader,
                           const QByteArray& head);

}  // namespace orvane::decoders
