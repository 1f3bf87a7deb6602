#pragma once

#include <QImage>

#include "decoders/codec/codec_image.h"
#include "decoders/decoded.h"

namespace orvane::decoders {

// Turns one codec image into a display QImage: max_side shrink, EXIF orientation (when transpose),
// the size limit, the ICC profile to sRGB (when options.apply_icc), 8-bit conversion. May set
// record.reduced.
QImage prepare(const CodecImage& image, const DecodeOptions& options, Decoded& record,
               bool transpose = true);

// Whether the viewer plays the image's frames as an animation: several frames that the codec calls
// an animation, in a format or with an extension that animates. Such frames are shown as stored,
// without the EXIF orientation, and so is every small picture made of them.
bool plays_as_animation(const CodecImage& image, const QString& ext);

// Shrinks by a whole factor when width x height exceeds MAX_PIXELS; sets record.reduced then.
CodecImage limit_size(const CodecImage& image, Decoded& record);

// Applies the EXIF orientation (2..8); returns the image unturned when that fails.
CodecImage apply_orientation(const CodecImage& image);

// Shrinks to fit a square of the given side (never enlarges), bilinear.
CodecImage shrink_to_side(const CodecImage& image, int side);

// Any codec image to an 8-bit QImage (RGBA8888, RGB888 or Grayscale8) that owns its pixels.
QImage raster_to_qimage(const CodecImage& image);

// QImage back to a codec image: RGBA, or RGB when every pixel is opaque.
CodecImage qimage_to_raster(const QImage& image);

}  // namespace orvane::decoders
