#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// JPEG XR through jxrlib: grey, RGB and RGBA at 8 or 16 bits (uint8, uint16), half and single
// floats (float16, float32), bilevel (bool) and CMYK (converted to RGB). Other layouts go through
// jxrlib's own converter to 8-bit RGB(A).
SampleArray decode_jxr(const QByteArray& bytes);

}  // namespace orvane::decoders
