#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// JPEG XL: the first frame, through the shared libjxl reader, as uint8 or uint16 samples.
SampleArray decode_jxl_array(const QByteArray& bytes);

}  // namespace orvane::decoders
