#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_qoi(const QByteArray& head);

// Decodes a QOI image with libqoi: RGB or RGBA 8-bit. Throws LoadError for broken data.
FrameSet decode_qoi(const QByteArray& bytes);

}  // namespace orvane::decoders
