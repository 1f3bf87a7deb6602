#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// AVIF: the first frame, through the shared libavif reader, as uint8 or uint16 samples.
SampleArray decode_avif_array(const QByteArray& bytes);

}  // namespace orvane::decoders
