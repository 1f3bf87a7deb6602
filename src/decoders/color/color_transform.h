#pragma once

#include <lcms2.h>

#include <QByteArray>

#include "decoders/codec/codec_image.h"
#include "decoders/color/icc_profile.h"

namespace orvane::decoders {

// One LittleCMS transform from an embedded profile to sRGB, for one pixel layout and sample type
// (8 or 16 bits, float or double). The result keeps the sample type, so wide samples are
// converted before they are brought to 8 bits. Built once, then applied concurrently by any
// number of threads.
class ColorTransform {
  public:
    // Throws std::runtime_error when the profile cannot be opened or does not fit the layout.
    ColorTransform(const QByteArray& profile, PixelLayout layout,
                   VipsBandFormat format = VIPS_FORMAT_UCHAR);
    ~ColorTransform();
    ColorTransform(const ColorTransform&) = delete;
    ColorTransform& operator=(const ColorTransform&) = delete;

    // The image in sRGB: RGBA stays RGBA, everything else becomes RGB. Throws on failure.
    CodecImage apply(const CodecImage& image) const;

  private:
    cmsHTRANSFORM transform_ = nullptr;
    VipsBandFormat format_;
    int in_bands_;
    int out_bands_;
};

// Opens a profile from bytes, closing it when it goes out of scope.

}  // namespace orvane::decoders
