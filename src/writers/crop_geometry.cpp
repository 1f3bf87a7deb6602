/*
 * Maps crop rectangles between the turned image on screen and the stored source, for all eight
 * Turn values, using pixel-edge (half-open) coordinates. Helpers offer aspect-ratio choices, fit a
 * rectangle to a ratio, and apply handle drags under a ratio and the image bounds. For JPEG,
 * jpeg_crop_plan decides whether the crop is expressed in source coordinates or in turned
 * coordinates with a transform. snap_view_to_mcu snaps it to the MCU grid there and maps it back
 * to the view.
 */
#include "writers/crop_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane::viewer {

namespace {

// The four turns that exchange width and height.
bool swaps_sides(Turn turn) {
    return turn == Turn::Transpose || turn == Turn::Transverse || turn == Turn::Rot90 ||
           turn == Turn::Rot270;
}

// A point on the pixel edges of the turned image (0..width, 0..height) as the same point on the
// source's edges, for a source of W x H.
QPoint view_point_to_source(QPoint p, int W, int H, Turn turn) {
    // Points lie on edges, so the mirror of x is W - x, not W - 1 - x. For a 4x2 source under
    // Rot90, view point (0,0) maps to (0,2).
    const int x = p.x(), y = p.y();
    switch (turn) {
        case Turn::None:
            return {x, y};
        case Turn::FlipH:
            return {W - x, y};
        case Turn::FlipV:
            return {x, H - y};
        case Turn::Transpose:
            return {y, x};
        case Turn::Transverse:
            return {W - y, H - x};
        case Turn::Rot90:
            return {y, H - x};
        case Turn::Rot180:
            return {W - x, H - y};
        case Turn::Rot270:
            return {W - y, x};
    }
    // Reached only for a value outside the enum; it acts as no turn.
    return {x, y};
}

// Rounds to the nearest integer: scaled(100, 2, 3) is 66.67, giving 67.
int scaled(int side, int num, int den) {
    return int(std::lround(double(side) * num / den));
}

}  // namespace

QSize turned_size(QSize size, Turn turn) {
    return swaps_sides(turn) ? size.transposed() : size;
}

// Rot90 and Rot270 undo each other; every other turn is its own inverse.
Turn inverse_turn(Turn turn) {
    if (turn == Turn::Rot90) return Turn::Rot270;
    if (turn == Turn::Rot270) return Turn::Rot90;
    return turn;
}

QRect view_to_source(const QRect& view, QSize source_size, Turn turn) {
    const QRect bounds(QPoint(0, 0), turned_size(source_size, turn));
    const QRect clipped = view.intersected(bounds);
    // A rectangle wholly outside the turned image gives a null QRect.
    if (clipped.isEmpty()) return {};
    const int W = source_size.width(), H = source_size.height();
    // Two opposite corners are mapped and then normalised, since a turn can move the top-left
    // corner anywhere. For a 4x2 source under Rot90, view (0,0,1,1) gives corners (0,2) and (1,1),
    // so the result is (0,1,1,1).
    const QPoint a = view_point_to_source(clipped.topLeft(), W, H, turn);
    const QPoint b = view_point_to_source(
        clipped.topLeft() + QPoint(clipped.width(), clipped.height()), W, H, turn);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

QRect source_to_view(const QRect& source, QSize source_size, Turn turn) {
    // The turned size is the source of the inverse mapping, so the clip uses the unturned source
    // bounds.
    return view_to_source(source, turned_size(source_size, turn), inverse_turn(turn));
}

std::vector<CropRatioChoice> crop_ratio_choices(QSize image) {
    // "Livre" is always first. The image's own ratio is reduced by the gcd, so 6000x4000 becomes
    // 3:2, and its rotated form is added only when the ratio is not square.
    std::vector<CropRatioChoice> choices{{QStringLiteral("Livre"), {}}};
    if (!image.isEmpty()) {
        const int g = std::gcd(image.width(), image.height());
        const CropRatio own{image.width() / g, image.height() / g};
        choices.push_back({QStringLiteral("Original"), own});
        if (own.w != own.h) choices.push_back({QStringLiteral("Original girada"), {own.h, own.w}});
    }
    choices.push_back({QStringLiteral("1:1 (quadrado)"), {1, 1}});
    // Each fixed ratio is added in landscape form and then portrait form.
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{4, 3}, std::pair{16, 9}}) {
        choices.push_back({QStringLiteral("%1:%2").arg(w).arg(h), {w, h}});
        choices.push_back({QStringLiteral("%1:%2 (retrato)").arg(h).arg(w), {h, w}});
    }
    return choices;
}

// The largest rectangle of the ratio inside rect, centred. For 300x100 at 16:9, the height 169
// exceeds 100, so h is 100, w is 178, and it sits 61 pixels in.
QRect fit_ratio(const QRect& rect, CropRatio ratio) {
    if (ratio.free() || rect.isEmpty()) return rect;
    int w = rect.width(), h = scaled(w, ratio.h, ratio.w);
    if (h > rect.height()) {
        h = rect.height();
        w = scaled(h, ratio.w, ratio.h);
    }
    // Rounding may overshoot by a pixel; the result keeps at least 1 and stays within rect.
    w = std::clamp(w, 1, rect.width());
    h = std::clamp(h, 1, rect.height());
    return QRect(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h);
}

QRect drag_crop(const QRect& start, CropHandle handle, QPoint delta, CropRatio ratio,
                QSize bounds) {
    const int W = bounds.width(), H = bounds.height();
    // With no bounds or an empty start, the drag changes nothing.
    if (W <= 0 || H <= 0 || start.isEmpty()) return start;
    if (handle == CropHandle::None) return start;
    if (handle == CropHandle::Move) {
        // Move keeps the size and only clamps the position; max(0, ...) covers a start larger than
        // the bounds, which the intersection then trims.
        const int x = std::clamp(start.x() + delta.x(), 0, std::max(0, W - start.width()));
        const int y = std::clamp(start.y() + delta.y(), 0, std::max(0, H - start.height()));
        return QRect(QPoint(x, y), start.size()).intersected(QRect(0, 0, W, H));
    }
    // Edges as half-open coordinates: left, top, right, bottom.
    int l = start.x(), t = start.y(), r = start.x() + start.width(), b = start.y() + start.height();
    const bool moves_left = handle == CropHandle::TopLeft || handle == CropHandle::Left ||
                            handle == CropHandle::BottomLeft;
    const bool moves_right = handle == CropHandle::TopRight || handle == CropHandle::Right ||
                             handle == CropHandle::BottomRight;
    const bool moves_top = handle == CropHandle::TopLeft || handle == CropHandle::Top ||
                           handle == CropHandle::TopRight;
    const bool moves_bottom = handle == CropHandle::BottomLeft || handle == CropHandle::Bottom ||
                              handle == CropHandle::BottomRight;
    // Each edge stays inside the bounds and at least one pixel from its opposite edge.
    if (moves_left) l = std::clamp(l + delta.x(), 0, r - 1);
    if (moves_right) r = std::clamp(r + delta.x(), l + 1, W);
    if (moves_top) t = std::clamp(t + delta.y(), 0, b - 1);
    if (moves_bottom) b = std::clamp(b + delta.y(), t + 1, H);
    if (ratio.free()) return QRect(l, t, r - l, b - t);

    const bool corner = (moves_left || moves_right) && (moves_top || moves_bottom);
    int w = r - l, h = b - t;
    if (corner) {
        // The larger of the two sides the pointer asks for wins; the corner opposite stays, and
        // the room from it to the image's edges bounds both sides.
        w = std::max(w, scaled(h, ratio.w, ratio.h));
        const int room_w = moves_left ? r : W - l;
        const int room_h = moves_top ? b : H - t;
        w = std::min(w, room_w);
        h = scaled(w, ratio.h, ratio.w);
        if (h > room_h) {
            h = room_h;
            w = scaled(h, ratio.w, ratio.h);
        }
        w = std::max(w, 1);
        h = std::max(h, 1);
        // Right and bottom follow from l, t and the new size; left and top are recomputed from the
        // fixed opposite edge.
        if (moves_left) l = r - w;
        if (moves_top) t = b - h;
        return QRect(l, t, w, h);
    }
    // A side: the dragged side decides, the other follows around the rectangle's centre line.
    const bool horizontal = moves_left || moves_right;
    // The centre line of the start rectangle on the axis that is not dragged.
    const double centre =
        horizontal ? start.y() + start.height() / 2.0 : start.x() + start.width() / 2.0;
    // Twice the distance to the nearer edge, so growth around the centre stays inside. With H =
    // 100, y = 20 and height 20, the centre is 30 and the room 60.
    const int across_room = int(2 * std::min(centre, (horizontal ? H : W) - centre));
    int along = horizontal ? w : h;
    int across = horizontal ? scaled(along, ratio.h, ratio.w) : scaled(along, ratio.w, ratio.h);
    if (across > across_room) {
        across = across_room;
        // When the cross side hits its room, the dragged side shrinks back to keep the ratio.
        along = horizontal ? scaled(across, ratio.w, ratio.h) : scaled(across, ratio.h, ratio.w);
    }
    along = std::max(along, 1);
    across = std::max(across, 1);
    const int across_start = int(std::lround(centre - across / 2.0));
    if (horizontal) {
        if (moves_left) l = r - along;
        // Rounding the start may push past an edge, so it is clamped into the bounds.
        return QRect(l, std::clamp(across_start, 0, H - across), along, across);
    }
    if (moves_top) t = b - along;
    return QRect(std::clamp(across_start, 0, W - across), t, across, along);
}

bool on_grid(const QRect& rect, QSize cell) {
    // An empty cell means no grid, so any rectangle counts as aligned.
    if (cell.isEmpty()) return true;
    return rect.x() % cell.width() == 0 && rect.y() % cell.height() == 0;
}

QRect snap_to_grid(const QRect& rect, QSize cell) {
    if (cell.isEmpty() || rect.isEmpty()) return rect;
    // The top-left moves down to the grid while the bottom-right stays, so the rectangle grows.
    // With a 16x16 cell, (20,35,100,50) becomes (16,32,104,53).
    const int x = rect.x() / cell.width() * cell.width();
    const int y = rect.y() / cell.height() * cell.height();
    return QRect(x, y, rect.x() + rect.width() - x, rect.y() + rect.height() - y);
}

JpegCropPlan jpeg_crop_plan(const QRect& view, QSize stored_size, QSize mcu, int orientation,
                            int rotation, bool flip_h, bool flip_v) {
    JpegCropPlan plan;
    // Normalising the rotation makes -360 or 720 count as no extra turn.
    const bool view_turned = ((rotation % 360) + 360) % 360 != 0 || flip_h || flip_v;
    if (!view_turned) {
        // Without a view turn, the crop is expressed in stored coordinates through the orientation
        // alone, on the stored MCU grid.
        plan.shown_as = combined_turn(orientation, 0, false, false);
        plan.rect = view_to_source(view, stored_size, plan.shown_as);
        plan.cell = mcu;
        return plan;
    }
    // With a view turn, the rectangle stays in turned coordinates and the MCU cell is turned to
    // match.
    plan.transform = combined_turn(orientation, rotation, flip_h, flip_v);
    plan.rect = view.intersected(QRect(QPoint(0, 0), turned_size(stored_size, plan.transform)));
    plan.cell = turned_size(mcu, plan.transform);
    return plan;
}

QRect snap_view_to_mcu(const QRect& view, QSize stored_size, QSize mcu, int orientation,
                       int rotation, bool flip_h, bool flip_v) {
    const JpegCropPlan plan =
        jpeg_crop_plan(view, stored_size, mcu, orientation, rotation, flip_h, flip_v);
    const QRect snapped = snap_to_grid(plan.rect, plan.cell);
    // Maps the snapped rectangle back through shown_as, the turn used in the untransformed case,
    // to give view coordinates again.
    return source_to_view(snapped, turned_size(stored_size, plan.transform), plan.shown_as);
}

}  // namespace orvane::viewer
