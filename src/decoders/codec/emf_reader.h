#pragma once

#include "decoders/codec/frame_set.h"  // first: libvips before Qt

#include <QByteArray>

#include "decoders/codec/emf_player.h"

namespace orvane::decoders {

bool looks_like_emf(const QByteArray& head);

// Renders an Enhanced Metafile on a transparent RGBA canvas: its frame at 96 dots per inch, the
// longer side brought to at least EMF_MIN_SIDE and at most EMF_MAX_SIDE pixels. Drawn: lines,
// polygons, Bézier curves, rectangles and ellipses, paths, pens, brushes, text and device-
// independent bitmaps, through the world and page transforms and rectangular clips. Other
// records are passed over. Throws LoadError when the header or a record is broken.
FrameSet decode_emf(const QByteArray& bytes);

}  // namespace orvane::decoders
