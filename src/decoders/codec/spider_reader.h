#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_spider(const QByteArray& head);

// Decodes a 2-D SPIDER image (32-bit float, big- or little-endian) to one float channel.
// Throws LoadError for broken data.
FrameSet decode_spider(const QByteArray& bytes);

}  // namespace orvane::decoders
