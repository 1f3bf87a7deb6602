#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_xv_thumb(const QByteArray& head);

// Decodes an XV thumbnail (P7 332: one byte of 3-3-2 RGB per pixel) to RGB.
// Throws LoadError for broken data.
FrameSet decode_xv_thumb(const QByteArray& bytes);

}  // namespace orvane::decoders
