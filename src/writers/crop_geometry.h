#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "writers/view_turn.h"

namespace orvane::viewer {

// The size an image of size has once turned (sides swapped by the quarter turns and transposes).
QSize turned_size(QSize size, Turn turn);
// The turn that undoes turn.
Turn inverse_turn(Turn turn);
// The rectangle of an image of source_size whose pixels show as view once the image is turned:
// view is in the turned image's pixels, the result in the source's. Both are clipped to the
// image.
QRect view_to_source(const QRect& view, QSize source_size, Turn turn);
// The rectangle in the turned image that shows the source's rectangle.
QRect source_to_view(const QRect& source, QSize source_size, Turn turn);

// A fixed width-to-height ratio of the crop rectangle; free when either side is 0.
struct CropRatio {
    int w = 0, h = 0;
    bool free() const { return w <= 0 || h <= 0; }
    bool operator==(const CropRatio&) const = default;
};
// One entry of the ratio menu: its label and ratio.
struct CropRatioChoice {
    QString label;
    CropRatio ratio;
};
// Free, the image's own ratio and the common photo ratios, each followed by its portrait form.
std::vector<CropRatioChoice> crop_ratio_choices(QSize image);

// What a drag of the crop rectangle holds: one of its corners or sides, or the inside (Move).
enum class CropHandle {
    None,
    Move,
    TopLeft,
    Top,
    TopRight,
    Right,
    BottomRight,
    Bottom,
    BottomLeft,
    Left
};

// The largest rectangle of ratio inside rect with the same centre (rect itself when free).
QRect fit_ratio(const QRect& rect, CropRatio ratio);
// The rectangle after dragging handle of start by delta pixels, inside an image of size bounds:
// a side or corner moves while the opposite one stays, a move keeps the size; with a ratio the
// other side follows (a side drag keeps the rectangle centred across it). At least one pixel.
QRect drag_crop(const QRect& start, CropHandle handle, QPoint delta, CropRatio ratio, QSize bounds);

// Whether the rectangle's top-left corner falls on a grid of cell (the JPEG's blocks).
bool on_grid(const QRect& rect, QSize cell);
// The rectangle with its top-left corner moved up and left onto the grid, its bottom-right
// corner kept.
QRect snap_to_grid(const QRect& rect, QSize cell);

// Where a crop of what the view shows happens in a JPEG's compressed data: the transform applied
// to the stored data and the rectangle in the transformed image. A view without turn or mirror
// crops the stored data itself (its EXIF orientation stays); otherwise the view's turn, with the
// EXIF orientation, is applied too.
struct JpegCropPlan {
    Turn transform = Turn::None;
    QRect rect;
    QSize cell;  // the block grid in the transformed image
    // How the transformed image shows in the view (its EXIF orientation, when that stays).
    Turn shown_as = Turn::None;
};
JpegCropPlan jpeg_crop_plan(const QRect& view, QSize stored_size, QSize mcu, int orientation,
                            int rotation, bool flip_h, bool flip_v);
// The view rectangle moved so that its crop starts on the JPEG's block grid, the bottom-right
// corner kept.
QRect snap_view_to_mcu(const QRect& view, QSize stored_size, QSize mcu, int orientation,
                       int rotation, bool flip_h, bool flip_v);

}  // namespace orvane::viewer
