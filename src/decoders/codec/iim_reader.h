#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

bool looks_like_iim(const QByteArray& head);

// Decodes an IPTC/NAA image: records whose 8:10 data holds raw grey pixels or a JPEG stream.
// Throws LoadError for broken data.
FrameSet decode_iim(const QByteArray& bytes);

}  // namespace orvane::decoders
