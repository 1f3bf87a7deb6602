#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// Radiance RGBE (and XYZE, converted to linear sRGB primaries): flat, old-style and new-style
// run-length scanlines, all eight orientations of the resolution line. float32, h x w x 3.
SampleArray decode_rgbe(const QByteArray& bytes);

}  // namespace orvane::decoders
