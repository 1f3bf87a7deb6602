#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// JPEG-LS through CharLS, in the JPEG-LS helper program: uint8 for up to 8 bits per sample, else
// uint16, height x width (x components), samples stretched to the container's range when stored
// with fewer bits.
SampleArray decode_jls(const QByteArray& bytes);

}  // namespace orvane::decoders
