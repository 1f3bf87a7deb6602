#pragma once

#include <optional>

#include <QByteArray>
#include <QRect>
#include <QSize>

#include "writers/view_turn.h"

namespace orvane::viewer {

// The JPEG's stored size and its block grid (8 or 16 pixels each way, by its chroma
// subsampling); both empty when the data is no JPEG that TurboJPEG reads.
struct JpegGeometry {
    QSize size, mcu;
};
JpegGeometry jpeg_geometry(const QByteArray& jpeg);

// Crops a baseline or progressive JPEG in its compressed form (TurboJPEG), after turning it by
// transform: rect is in the transformed image and its top-left corner must fall on the block
// grid. Every marker is kept; the EXIF orientation is set to 1 when reset_orientation (the file
// then holds the turn the view showed). Nothing when the crop cannot be done without loss (the
// corner off the grid, a turn that would trim edge blocks) or the data is no JPEG that TurboJPEG
// can transform.
std::optional<QByteArray> crop_jpeg_losslessly(const QByteArray& jpeg, Turn transform,
                                               const QRect& rect, bool reset_orientation);

}  // namespace orvane::viewer
