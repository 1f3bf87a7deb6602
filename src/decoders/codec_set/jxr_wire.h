#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// The helper program that runs jxrlib apart from the viewer.
#define JXR_HELPER_NAME "orvane-jxr-helper"

// A sample array as the helper writes it: "OSA2", element type, dimension count, dimensions, the
// original width and height of a reduced array (0 and 0 otherwise; all little-endian 64-bit),
// then the samples.
QByteArray pack_array(const SampleArray& array);
// Reads that form back, checking every size against the bytes present; throws LoadError.
SampleArray unpack_array(const QByteArray& bytes);

}  // namespace orvane::decoders
