#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orvane::decoders {

// The 8-bit sRGB level of a linear value: the same byte as
// `std::uint8_t(srgb_gamma(y) * 255.0f + 0.5f)` for every float y in 0..1, without a power per
// sample. The 255 places where the byte steps up are found once, by bisection over the floats;
// a table on the upper bits of the float gives the byte to start from, which a step or two
// corrects. Values not above 0 (and NaN) give 0. Built once; safe to use from any thread.
class SrgbBytes {
  public:
    static const SrgbBytes& instance();

    std::uint8_t operator()(float linear) const;

  private:
    SrgbBytes();

    // first_[k]: the bit pattern of the smallest float whose byte is at least k.
    std::array<std::uint32_t, 256> first_{};
    std::vector<std::uint8_t> start_;  // the byte of the float 0x....0000 of each bucket
};

}  // namespace orvane::decoders
