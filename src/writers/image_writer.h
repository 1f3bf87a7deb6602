#pragma once

#include <QImage>
#include <QString>

#include "decoders/codec/vips.h"
#include "writers/own_writers.h"
#include "writers/save_options.h"

namespace orvane::viewer {

// Encodes image into the file at path in one of the writers' formats (the 14 save formats plus
// the formats read and written in place): libvips for most, Qt for BMP and PDF, our own writers
// for ICO, TGA and QOI. The metadata the image carries (EXIF, ICC, XMP) goes with it where the
// format holds it. Throws SaveError with the writer's own text.
void write_image(const vips::VImage& image, const QString& format, const SaveOptions& options,
                 const QString& path);

// The file contents of image in one of the writers' formats, PDF apart (which Qt writes to a
// file only). Throws SaveError with the writer's own text.
QByteArray encode_image(const vips::VImage& image, const QString& format,
                        const SaveOptions& options);

// 8-bit sRGB pixels, RGB or RGBA, of any image.
Pixels to_pixels(const vips::VImage& image);
QImage to_qimage(const Pixels& pixels);

}  // namespace orvane::viewer
