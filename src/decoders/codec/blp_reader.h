#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_blp(const QByteArray& head);

// Decodes a Blizzard texture (BLP1: JPEG or palette; BLP2: palette, DXT1/3/5 or raw BGRA), its
// largest mipmap, to RGB or RGBA. Throws LoadError for broken data.
FrameSet decode_blp(const QByteArray& bytes);

}  // namespace orvane::decoders
