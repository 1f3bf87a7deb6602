#pragma once

#include <QByteArray>
#include <QString>

#include "decoders/codec/vips.h"

namespace orvane::viewer {

// The metadata boxes of a JPEG XL container: the EXIF block (a TIFF structure, without the
// box's leading offset) and the XMP packet. Empty for a bare codestream, for boxes the file
// does not hold, and for Brotli-compressed ("brob") boxes.
struct JxlBoxes {
    QByteArray exif;
    QByteArray xmp;
};
JxlBoxes jxl_boxes(const QByteArray& file);

// Encodes image (8 or 16 bits, 1 to 4 bands) as JPEG XL through libjxl at the given quality
// (libvips' scale: 90 is visually lossless), with its ICC profile when it carries one, in a
// container holding the EXIF block and the XMP packet when they are not empty. Throws
// SaveError.
QByteArray jxl_bytes(const vips::VImage& image, int quality, const QByteArray& exif,
                     const QByteArray& xmp);

}  // namespace orvane::viewer
