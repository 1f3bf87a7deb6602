#pragma once

#include <cstddef>
#include <cstdint>

#include "decoders/sample_array.h"

namespace orvane::decoders {

// Block-compressed texture formats (4 x 4 texels per block) shared by DDS, KTX and KTX2.
enum class BcnFormat { BC1, BC2, BC3, BC4U, BC4S, BC5U, BC5S, BC6HU, BC6HS, BC7 };

std::size_t bcn_block_bytes(BcnFormat format);

// Decodes the top-left width x height texels of a texture stored as whole blocks, rows of blocks
// top to bottom. BC1-BC3 and BC7 give uint8 RGBA (h x w x 4), BC4 uint8 grey (h x w), BC5 uint8
// RGB with the two channels in red and green, BC6H half-float RGB. Throws LoadError when `size` is
// short of the blocks.
SampleArray decode_bcn(const std::uint8_t* data, std::size_t size, std::size_t width,
                       std::size_t height, BcnFormat format);

}  // namespace orvane::decoders
