#pragma once

#include <cstddef>

#include "decoders/decode_budget.h"

namespace orvane::decoders {

// Byte budget of the decoded frames of one animation held by a reader before the raster loader
// sees them (the same figure as the loader's own budget): decoding stops once it is exceeded, so a
// long sequence never holds more than this plus one frame.
inline constexpr std::size_t FRAME_BYTES_BUDGET = 1'500'000'000;

// The largest single canvas a reader allocates (width x height x channels x bytes per sample).
inline constexpr std::size_t MAX_CANVAS_BYTES = DECODE_BUDGET_BYTES;

// Whether a reader holding `held` bytes of frames may keep one more frame of frame_bytes while it
// goes on drawing the next on a canvas of the same size.
inline bool another_frame_fits(std::size_t held, std::size_t frame_bytes) {
    return held + 2 * frame_bytes <= FRAME_BYTES_BUDGET;
}

}  // namespace orvane::decoders
