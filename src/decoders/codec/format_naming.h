#pragma once

#include <QByteArray>
#include <QString>

#include "decoders/codec/vips.h"

namespace orvane::decoders {

// The ImageMagick reader forced for an extension (lower case) whose content its sniffing misreads
// ("TGA" for tga, icb, vda, vst...); empty for any other extension.
QString forced_magick_format(const QString& ext);
// XML or SVG markup (after any byte-order mark and white space): "<?xml", "<svg", "<!DOCTYPE",
// "<!--". Such a file is the SVG loader's: ImageMagick's XML readers expand entities without
// bound (an entity of 100,000 characters used 20,000 times).
bool looks_like_markup(const QByteArray& head);
// A PCX header, including version 4, which ImageMagick's sniffing misses.
bool looks_like_pcx(const QByteArray& head);
// Our format identifier for an image a vips loader (nickname) opened; head is the file's start.
QString format_from_loader(const vips::VImage& image, const QString& loader,
                           const QByteArray& head);

}  // namespace orvane::decoders
