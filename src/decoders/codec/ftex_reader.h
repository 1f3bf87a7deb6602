#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_ftex(const QByteArray& head);

// Decodes a Texture Atlas texture (ftc: DXT1 to RGBA; ftu: uncompressed RGB).
// Throws LoadError for broken data.
FrameSet decode_ftex(const QByteArray& bytes);

}  // namespace orvane::decoders
