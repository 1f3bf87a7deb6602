#pragma once

#include <QImage>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// Turns a sample array of any element type and shape into an 8-bit display image that owns its
// pixels. Floating-point arrays (and any array when `linear` is set) are tone-mapped when they hold
// scene-linear light or values above 1; everything else keeps its levels.
QImage array_to_qimage(const SampleArray& array, bool linear = false);

// The sRGB transfer function on linear values in 0..1.
float srgb_gamma(float x);

}  // namespace orvane::decoders
