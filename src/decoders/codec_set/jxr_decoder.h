#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// JPEG XR through jxrlib: grey, RGB and RGBA at 8 or 16 bits (uint8, uint16), half and single
// floats (float16, float32), bilevel (bool) and CMYK (converted to RGB). Other layouts go through
// jxrlib's own converter to 8-bit RGB(A). An image above max_pixels comes back reduced by the whole
// factor that brings it within (decoded at one of the format's own reduced resolutions, then block
// averaged), with its own size recorded.
SampleArray decode_jxr(const QByteArray& bytes);
SampleArray decode_jxr(const QByteArray& bytes, std::uint64_t max_pixels);

}  // namespace orvane::decoders
