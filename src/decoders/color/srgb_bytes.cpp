/*
 * Builds, once per process, the tables SrgbBytes uses to turn linear floats into sRGB bytes.
 * first_ holds the bit pattern where each byte level begins, and start_ holds the byte at the
 * start of each bucket of 65536 patterns. operator() starts from its bucket's byte and steps up
 * past every threshold the value has reached.
 */
#include "decoders/color/srgb_bytes.h"

#include <bit>

#include "decoders/array_image.h"

namespace orvane::decoders {

namespace {

constexpr std::uint32_t ONE_BITS = 0x3F800000u;  // 1.0f
constexpr int BUCKET_SHIFT = 16;

std::uint8_t exact_byte(std::uint32_t bits) {
    return std::uint8_t(srgb_gamma(std::bit_cast<float>(bits)) * 255.0f + 0.5f);
}

}  // namespace

const SrgbBytes& SrgbBytes::instance() {
    static const SrgbBytes table;
    return table;
}

// start_ has one entry per bucket, up to and including the bucket of 1.0f. Larger values return
// 255 before any lookup.
SrgbBytes::SrgbBytes() : start_((ONE_BITS >> BUCKET_SHIFT) + 1) {
    // Non-negative floats order like their bit patterns, so each step is a bisection on integers.
    first_[0] = 0;
    for (unsigned k = 1; k < 256; ++k) {
        std::uint32_t lo = first_[k - 1], hi = ONE_BITS;  // exact_byte(ONE_BITS) is 255
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (exact_byte(mid) >= k)
                hi = mid;
            else
                lo = mid + 1;
        }
        first_[k] = lo;
    }
    for (std::size_t b = 0; b < start_.size(); ++b)
        start_[b] = exact_byte(std::uint32_t(b) << BUCKET_SHIFT);
}

std::uint8_t SrgbBytes::operator()(float linear) const {
    if (!(linear > 0.0f)) return 0;
    if (linear >= 1.0f) return 255;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(linear);
    unsigned k = start_[bits >> BUCKET_SHIFT];
    while (k < 255 && bits >= first_[k + 1]) ++k;
    return std::uint8_t(k);
}

}  // namespace orvane::decoders
