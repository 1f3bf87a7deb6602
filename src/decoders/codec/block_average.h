#pragma once

#include "decoders/codec/vips.h"

namespace orvane::decoders {

// Averages factor x factor blocks of an image, as a lazy libvips image: each strip of output rows
// asks for its whole strip of input rows at once, sums them down the columns, then across, so a
// sequential reader streams through in one pass. Output sizes are the input's divided by the
// factor, rounded up; a last, partial block is the average of the pixels it holds. Integer samples
// round to nearest. Complex samples and coded images go to libvips' own shrink. Throws
// vips::VError.
vips::VImage shrink_blocks(const vips::VImage& image, int factor);

}  // namespace orvane::decoders
