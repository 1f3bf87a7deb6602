#pragma once

#include <memory>

#include <QByteArray>

#include "decoders/codec/codec_image.h"

namespace orvane::decoders {

class ColorTransform;

// Converts an image with an embedded profile to sRGB (RGB, RGBA, CMYK and grey layouts, at 8 or
// 16 bits or in floating point, each at its own depth); any other image, or a profile that cannot
// serve, comes back unchanged.
CodecImage apply_icc(const CodecImage& image);

// The cached transform for (profile, layout, sample type), or null when none applies (already
// sRGB, or the profile cannot be used). Each distinct key is built once per process.
std::shared_ptr<const ColorTransform> icc_transform(const QByteArray& profile, PixelLayout layout,
                                                    VipsBandFormat format = VIPS_FORMAT_UCHAR);

// Description text of an ICC profile ("sRGB IEC61966-2.1"), empty when it cannot be read.
QString icc_description(const QByteArray& profile);

}  // namespace orvane::decoders
