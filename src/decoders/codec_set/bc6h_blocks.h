#pragma once

#include <cstddef>
#include <cstdint>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// Decodes the top-left width x height texels of a BC6H texture (16-byte blocks of 4 x 4 texels,
// rows of blocks top to bottom) into half floats, h x w x 3. `is_signed` selects the signed
// variant. Blocks of a reserved mode decode to black. Throws LoadError when `size` is short of
// the blocks.
SampleArray decode_bc6h(const std::uint8_t* data, std::size_t size, std::size_t width,
                        std::size_t height, bool is_signed);

}  // namespace orvane::decoders
