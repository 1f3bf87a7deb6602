#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

// True when a PNG stream holds an animation control chunk (acTL) before its image data; only the
// chunk headers are walked.
bool png_is_animated(const QByteArray& bytes);

// Decodes an animated PNG: each frame's data becomes a small PNG of its own that libvips decodes,
// and the frames are composed on an RGBA canvas with their dispose and blend operations. Durations
// are the frames' delay fractions in ms (0 when the delay is 0). Throws LoadError for broken data.
FrameSet decode_apng(const QByteArray& bytes, bool first_frame_only = false);

}  // namespace orvane::decoders
