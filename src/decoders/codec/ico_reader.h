#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

// True for a Windows icon (type 1) or cursor (type 2) directory header.
bool looks_like_ico(const QByteArray& head);

// Decodes the largest entry of an ICO or CUR file (by pixel count, then colour depth): PNG entries
// through libvips, bitmap entries through ImageMagick's icon reader. RGB or RGBA 8-bit. Throws
// LoadError for broken data.
FrameSet decode_ico(const QByteArray& bytes);

}  // namespace orvane::decoders
