#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::decoders {

// Unpacks a PackBits run-length stream until `limit` bytes are out or the input ends. A run that
// the input cuts short throws LoadError; so does a stream that is damaged in any other way.
std::vector<std::uint8_t> unpack_bits(const std::uint8_t* data, std::size_t size,
                                      std::size_t limit);

}  // namespace orvane::decoders
