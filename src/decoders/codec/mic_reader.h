#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_mic(const QByteArray& head);

// Decodes a Microsoft Image Composer file: an OLE compound file whose first "*.ACI/Image" stream
// holds a TIFF (or other) image. Throws LoadError for broken data.
FrameSet decode_mic(const QByteArray& bytes);

}  // namespace orvane::decoders
