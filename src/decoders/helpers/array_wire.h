#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// A sample array as a decoder helper program writes it: "OSA2", element type, dimension count,
// dimensions, the original width and height of a reduced array (0 and 0 otherwise; all
// little-endian 64-bit), then the samples.
QByteArray pack_array(const SampleArray& array);
// Reads that form back, checking every size against the bytes present; throws LoadError.
SampleArray unpack_array(const QByteArray& bytes);

}  // namespace orvane::decoders
