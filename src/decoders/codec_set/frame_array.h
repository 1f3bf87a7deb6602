#pragma once

// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/codec/frame_set.h"
#include "decoders/sample_array.h"

namespace orvane::decoders {

// The first frame of a decoded frame set as a sample array: uint8 or uint16, height x width, or
// height x width x channels.
SampleArray first_frame_array(const FrameSet& set);

}  // namespace orvane::decoders
