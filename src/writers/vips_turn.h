#pragma once

#include "decoders/codec/vips.h"
#include "writers/view_turn.h"

namespace orvane::viewer {

// The image with one of the eight turns applied (lossless pixel permutations).
vips::VImage turned_image(const vips::VImage& image, Turn turn);

}  // namespace orvane::viewer
