#pragma once

#include <QByteArray>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// JPEG XR through jxrlib, in this process. jxrlib aborts the process on some damaged streams (its
// assertions are compiled in), so the viewer calls it only inside the helper program
// (jxr_helper_main.cpp) through decode_jxr.
// An image above max_pixels is decoded reduced by the whole factor that brings it within, and the
// array records the image's own size.
SampleArray decode_jxr_in_process(const QByteArray& bytes,
                                  std::uint64_t max_pixels = MAX_ARRAY_PIXELS);

}  // namespace orvane::decoders
