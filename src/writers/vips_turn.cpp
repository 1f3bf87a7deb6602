/*
 * Applies one of the eight turns to a libvips image with flip and rot, which move whole pixels
 * without resampling. Each diagonal turn is a quarter turn followed by a horizontal mirror.
 */
#include "writers/vips_turn.h"

namespace orvane::viewer {

vips::VImage turned_image(const vips::VImage& image, Turn turn) {
    switch (turn) {
        case Turn::None:
            return image;
        case Turn::FlipH:
            return image.flip(VIPS_DIRECTION_HORIZONTAL);
        case Turn::FlipV:
            return image.flip(VIPS_DIRECTION_VERTICAL);
        case Turn::Transpose:  // the main diagonal: a quarter clockwise, then mirrored
            return image.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL);
        case Turn::Transverse:
            // The anti-diagonal: a quarter turn anticlockwise, then mirrored, giving output (x, y)
            // = input (W-1-y, H-1-x), as Turn::Transverse does in view_turn's grid.
            return image.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL);
        case Turn::Rot90:
            return image.rot(VIPS_ANGLE_D90);
        case Turn::Rot180:
            return image.rot(VIPS_ANGLE_D180);
        case Turn::Rot270:
            return image.rot(VIPS_ANGLE_D270);
    }
    return image;
}

}  // namespace orvane::viewer
