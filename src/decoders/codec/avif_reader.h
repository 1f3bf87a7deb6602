#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>
#include <QString>

namespace orvane::decoders {

// True when the bytes start like an AVIF file (an ISO-BMFF "ftyp" box naming avif or avis).
bool looks_like_avif(const QByteArray& head);

// Decodes an AVIF still image or image sequence held in memory with libavif. Frames come out as
// RGB or RGBA (alpha when the file has it), 8-bit, or 16-bit when the file stores more than 8 bits
// per sample (values scaled to 0..65535); durations in ms. With first_frame_only only frame 0 is
// decoded. Throws LoadError for data libavif cannot read.
FrameSet decode_avif(const QByteArray& bytes, bool first_frame_only = false);

// True when an AVIF still stores grey (4:0:0) samples of more than 8 bits in the limited range,
// as libavif reads its header (nothing is decoded); false when libavif cannot read it. Read from
// the bytes when given, else from the file.
bool avif_is_limited_deep_grey(const QString& path, const QByteArray* bytes);

}  // namespace orvane::decoders
