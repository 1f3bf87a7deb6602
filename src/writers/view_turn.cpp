/*
 * Finds the single turn that equals a chain of turns. It applies the chain to a small numbered
 * grid and matches the outcome against each of the eight turns applied once. apply gives each turn
 * as a remap from output to source coordinates, and orientation_turn maps an EXIF orientation to
 * its turn. combined_turn applies the orientation, then the view rotation, then the mirrors, in
 * that order, because turns do not commute.
 */
#include "writers/view_turn.h"

#include <array>
#include <vector>

namespace orvane::viewer {

namespace {

// A tiny image of distinct values: applying the steps to it and comparing with each single turn
// finds the composition without a table that could be wrong.
struct Grid {
    int w = 0, h = 0;
    std::vector<int> v;
    // Values are stored row by row: (x, y) sits at y * w + x.
    int at(int x, int y) const { return v[std::size_t(y * w + x)]; }
    bool operator==(const Grid&) const = default;
};

// source maps each output position (x, y) to the input position it copies from; w and h are the
// output's size.
template <typename F>
Grid remap(const Grid& g, int w, int h, F source) {
    Grid out{w, h, std::vector<int>(std::size_t(w * h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto [sx, sy] = source(x, y);
            out.v[std::size_t(y * w + x)] = g.at(sx, sy);
        }
    return out;
}

Grid apply(const Grid& g, Turn t) {
    using P = std::pair<int, int>;
    const int W = g.w, H = g.h;
    switch (t) {
        case Turn::None:
            return g;
        case Turn::FlipH:
            return remap(g, W, H, [&](int x, int y) { return P{W - 1 - x, y}; });
        case Turn::FlipV:
            return remap(g, W, H, [&](int x, int y) { return P{x, H - 1 - y}; });
        case Turn::Transpose:
            // The turns that swap axes build an output H wide and W high.
            return remap(g, H, W, [&](int x, int y) { return P{y, x}; });
        case Turn::Transverse:
            return remap(g, H, W, [&](int x, int y) { return P{W - 1 - y, H - 1 - x}; });
        case Turn::Rot90:  // clockwise
            return remap(g, H, W, [&](int x, int y) { return P{y, H - 1 - x}; });
        case Turn::Rot180:
            return remap(g, W, H, [&](int x, int y) { return P{W - 1 - x, H - 1 - y}; });
        case Turn::Rot270:
            return remap(g, H, W, [&](int x, int y) { return P{W - 1 - y, x}; });
    }
    return g;
}

// Orientation 1 and any value outside 2..8 give Turn::None.
Turn orientation_turn(int orientation) {
    switch (orientation) {
        case 2:
            return Turn::FlipH;
        case 3:
            return Turn::Rot180;
        case 4:
            return Turn::FlipV;
        case 5:
            return Turn::Transpose;
        case 6:
            return Turn::Rot90;
        case 7:
            return Turn::Transverse;
        case 8:
            return Turn::Rot270;
        default:
            return Turn::None;
    }
}

}  // namespace

Turn combined_turn(int orientation, int rotation, bool flip_h, bool flip_v) {
    // The grid is 3 by 2 with six distinct values. It is not square, so turns that swap axes
    // change its size, and its values differ, so no two of the eight turns give the same grid.
    Grid start{3, 2, {0, 1, 2, 3, 4, 5}};
    Grid g = apply(start, orientation_turn(orientation));
    // Example: -90 gives ((-90 % 360) + 360) % 360 = 270. A rotation that is no multiple of 90
    // applies none.
    const int r = ((rotation % 360) + 360) % 360;
    if (r == 90) g = apply(g, Turn::Rot90);
    if (r == 180) g = apply(g, Turn::Rot180);
    if (r == 270) g = apply(g, Turn::Rot270);
    if (flip_h) g = apply(g, Turn::FlipH);
    if (flip_v) g = apply(g, Turn::FlipV);
    // Example: orientation 6 with rotation 90 applies Rot90 twice, and the grid then matches
    // Rot180.
    for (Turn t : {Turn::None, Turn::FlipH, Turn::FlipV, Turn::Transpose, Turn::Transverse,
                   Turn::Rot90, Turn::Rot180, Turn::Rot270})
        if (apply(start, t) == g) return t;
    return Turn::None;  // unreachable: the eight turns form a closed group
}

}  // namespace orvane::viewer
