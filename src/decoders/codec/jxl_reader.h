#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

// True when the bytes start with a JPEG XL signature (bare codestream or ISO-BMFF container).
bool looks_like_jxl(const QByteArray& head);

// True when the header in these leading bytes says the image is an animation, or that it holds
// more than four channels (colour, black, alpha, spot): the image codec library asks libjxl for all
// of them at once, which libjxl refuses with a line on standard error, so such files come here.
bool jxl_needs_own_reader(const QByteArray& head);

// Decodes a JPEG XL still image or animation held in memory with libjxl. Frames come out with the
// file's own channels (grey, grey + alpha, RGB or RGBA), composed to full canvases, 8-bit, or
// 16-bit when the file stores more than 8 bits per sample (values scaled to 0..65535); durations
// in ms. With first_frame_only only frame 0 is decoded. Throws LoadError for data libjxl cannot
// read.
FrameSet decode_jxl(const QByteArray& bytes, bool first_frame_only = false);

}  // namespace orvane::decoders
