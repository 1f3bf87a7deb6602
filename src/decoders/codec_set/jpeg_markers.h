#pragma once

#include <QByteArray>

namespace orvane::decoders {

// The frame marker of a JPEG-family file (0xc0-0xcf, 0xf7 for JPEG-LS), found by walking the
// segments after SOI; 0 when the bytes are no such file or end first.
int jpeg_frame_marker(const QByteArray& bytes);

}  // namespace orvane::decoders
