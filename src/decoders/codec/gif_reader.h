#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

// True when the bytes start like a GIF file ("GIF87a" or "GIF89a").
bool looks_like_gif(const QByteArray& head);

// Decodes a GIF held in memory with giflib and composes its frames as browsers do: the canvas is
// the logical screen (frames reaching past it are clipped), starts transparent, and "restore to
// background" clears a frame's area to transparent. Frames come out RGBA with their delays in ms
// (0 when the file gives none); with first_frame_only only frame 0 is decoded. Throws LoadError
// for data giflib cannot read (frames decoded before a fault are kept).
FrameSet decode_gif(const QByteArray& bytes, bool first_frame_only = false);

}  // namespace orvane::decoders
