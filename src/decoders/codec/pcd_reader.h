#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

namespace orvane::decoders {

// True when the bytes hold a Photo CD image pack ("PCD_" at offset 2048).
bool looks_like_pcd(const QByteArray& head);

// Decodes the 768 x 512 base image of a Kodak Photo CD image pack (PhotoYCC 4:2:0, converted to
// RGB), turned upright as its orientation field says. Throws LoadError for broken data.
FrameSet decode_pcd(const QByteArray& bytes);

}  // namespace orvane::decoders
