#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_msp(const QByteArray& head);

// Decodes a Microsoft Paint bitmap (version 1 raw, version 2 run-length) to 1-channel black and
// white. Throws LoadError for broken data.
FrameSet decode_msp(const QByteArray& bytes);

}  // namespace orvane::decoders
