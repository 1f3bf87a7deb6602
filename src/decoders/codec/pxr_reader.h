#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_pxr(const QByteArray& head);

// Decodes a Pixar image (8-bit grey, RGB or RGBA, stored uncompressed).
// Throws LoadError for broken data.
FrameSet decode_pxr(const QByteArray& bytes);

}  // namespace orvane::decoders
