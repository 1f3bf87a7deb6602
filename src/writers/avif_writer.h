#pragma once

#include <QByteArray>

#include "writers/heif_writer.h"

namespace orvane::viewer {

// Encodes image as AVIF through libavif in the layout given (bit depth, chroma sampling, nclx
// colour description, ICC profile), with the EXIF block (a TIFF structure) and the XMP packet
// when not empty. quality 0..100. Throws SaveError with the library's text.
QByteArray avif_bytes(const vips::VImage& image, int quality, const HeifLayout& layout,
                      const QByteArray& exif, const QByteArray& xmp);

}  // namespace orvane::viewer
