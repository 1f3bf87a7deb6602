#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_im(const QByteArray& head);

// Decodes an IFUNC image (text header, then 1-bit, grey, palette, RGB, RGBA or RGBX pixels stored
// line by line, bottom line first). Throws LoadError for broken data.
FrameSet decode_im(const QByteArray& bytes);

}  // namespace orvane::decoders
