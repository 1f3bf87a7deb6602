#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::decoders {

// Inflates a zlib stream until `limit` bytes are out, the stream ends or the input runs out. The
// output grows with what the stream really yields, so a lying size never causes a huge allocation.
// A damaged stream throws LoadError.
std::vector<std::uint8_t> inflate_zlib(const std::uint8_t* data, std::size_t size,
                                       std::size_t limit);

}  // namespace orvane::decoders
