#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_gbr(const QByteArray& head);

// Decodes a GIMP brush (versions 1 and 2): grey for 1-byte brushes, RGBA for 4-byte ones.
// Throws LoadError for broken data.
FrameSet decode_gbr(const QByteArray& bytes);

}  // namespace orvane::decoders
