#pragma once

#include "decoders/codec/vips.h"
#include "viewer/saving/view_turn.h"

namespace orvane::viewer {

// The image with one of the eight turns applied (lossless pixel permutations).
vips::VImage turned_image(const vips::VImage& image, Turn turn);

}  // namespace orvane::viewer
