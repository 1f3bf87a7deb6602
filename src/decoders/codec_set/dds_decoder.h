#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// DirectDraw Surface: the first mip level of the first surface. BC1-BC5 and BC7 blocks, bit-mask
// RGB(A), luminance and alpha layouts, and the common DXGI layouts (8-bit, 16-bit, half and single
// float). Throws LoadError for anything else.
SampleArray decode_dds(const QByteArray& bytes);

}  // namespace orvane::decoders
