#pragma once

#include <cstddef>

namespace orvane::decoders {

// Byte budget of the decoded frames of one animation held by a reader before the raster loader
// sees them (the same figure as the loader's own budget): decoding stops once it is exceeded, so a
// long sequence never holds more than this plus one frame.
inline constexpr std::size_t FRAME_BYTES_BUDGET = 1'500'000'000;

// The largest single canvas a reader allocates (width x height x channels x bytes per sample).
inline constexpr std::size_t MAX_CANVAS_BYTES = std::size_t(4) << 30;

}  // namespace orvane::decoders
