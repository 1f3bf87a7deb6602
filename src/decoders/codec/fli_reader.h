#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

// True for an Autodesk Animator FLI (0xAF11) or FLC (0xAF12) header.
bool looks_like_fli(const QByteArray& head);

// Decodes an FLI/FLC animation to full RGB frames (palette applied). Chunks: COLOR_64, COLOR_256,
// BLACK, BYTE_RUN, FLI_COPY, DELTA_FLI (LC), DELTA_FLC (SS2); prefix and stamp chunks are skipped.
// Durations in ms from the header's speed (1/70 s ticks in FLI, ms in FLC) or the frame's own
// delay. With first_frame_only only frame 0 is decoded. Throws LoadError for broken data.
FrameSet decode_fli(const QByteArray& bytes, bool first_frame_only = false);

}  // namespace orvane::decoders
