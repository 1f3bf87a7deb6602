#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_icns(const QByteArray& head);

// Decodes the largest image of a macOS icon family: PNG or JPEG 2000 entries through libvips,
// packed RGB entries (is32, il32, ih32, it32 with their 8-bit masks) by our own unpacking.
// RGB or RGBA 8-bit. Throws LoadError for broken data.
FrameSet decode_icns(const QByteArray& bytes);

}  // namespace orvane::decoders
