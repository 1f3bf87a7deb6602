#pragma once

#include "decoders/sample_array.h"

#include <QByteArray>

namespace orvane::decoders {

// OpenEXR through the OpenEXR library: the first part's RGB(A), luminance(-chroma) or single
// channel, float16 when every channel read is half, else float32; height x width (x channels).
SampleArray decode_exr(const QByteArray& bytes);

}  // namespace orvane::decoders
