#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::decoders {

// Samples stored with fewer bits than their container (12-bit data in 16-bit words, 2..7-bit data
// in bytes) are stretched to the container's full range, so that a 12-bit image does not show
// nearly black when its high bytes are taken.
template <typename T>
void expand_bit_depth(T* samples, std::size_t count, int bits) {
    constexpr int container = int(sizeof(T) * 8);
    if (bits <= 0 || bits >= container) return;
    const std::uint64_t max_in = (std::uint64_t(1) << bits) - 1;
    const std::uint64_t max_out = (std::uint64_t(1) << container) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t v = samples[i] > max_in ? max_in : samples[i];
        samples[i] = T((v * max_out + max_in / 2) / max_in);
    }
}

}  // namespace orvane::decoders
