#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// Lossless JPEG (ITU T.81 process 14, SOF3): Huffman-coded differences, predictors 1 to 7, point
// transform, restart intervals, interleaved or one scan per component, 2 to 16 bits per sample.
// All components must have sampling factors of 1. uint8 up to 8 bits, else uint16 stretched to
// the full range.
SampleArray decode_lossless_jpeg(const QByteArray& bytes);

}  // namespace orvane::decoders
