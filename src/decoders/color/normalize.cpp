/*
 * Maps samples of nine numeric types onto bytes by a linear stretch between their finite minimum
 * and maximum. Data already inside 0..1 keeps its absolute levels. The template is defined here
 * and instantiated only for the listed types, matching the header's extern declarations.
 */
#include "decoders/color/normalize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::decoders {

template <typename T>
std::vector<uint8_t> normalize_to_u8(const T* values, size_t count) {
    std::vector<uint8_t> out(count, 0);
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < count; ++i) {
        const double v = static_cast<double>(values[i]);
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // With count 0 or no finite sample, lo stays +inf and hi -inf, the test fails and every byte
    // stays 0.
    if (!(lo <= hi)) return out;  // no finite value at all
    // Example: samples spanning 0.2..0.6 keep the range 0..1, so 0.5 becomes 127 instead of
    // mid-grey.
    if (lo >= 0 && hi <= 1) {
        lo = 0;
        hi = 1;
    }
    // A constant image, say all 7, gets range 1, so every sample maps to 0 instead of dividing by
    // zero.
    if (hi <= lo) hi = lo + 1;
    const double range = hi - lo;
    for (size_t i = 0; i < count; ++i) {
        const double v = static_cast<double>(values[i]);
        if (std::isnan(v) || v == -std::numeric_limits<double>::infinity()) continue;
        if (v == std::numeric_limits<double>::infinity()) {
            out[i] = 255;
            continue;
        }
        // Truncates, not rounds: with lo 0 and hi 10, the value 5 gives 127.5 and is stored as
        // 127.
        out[i] = static_cast<uint8_t>(std::clamp((v - lo) * 255.0 / range, 0.0, 255.0));
    }
    return out;
}

template std::vector<uint8_t> normalize_to_u8(const int8_t*, size_t);
template std::vector<uint8_t> normalize_to_u8(const int16_t*, size_t);
template std::vector<uint8_t> normalize_to_u8(const int32_t*, size_t);
template std::vector<uint8_t> normalize_to_u8(const int64_t*, size_t);
template std::vector<uint8_t> normalize_to_u8(const uint16_t*, size_t);
template std::vector<uint8_t> normalize_to_u8(const uint32_t*, size_t);
template std::vector<uint8_t> normalize_to_u8(const uint64_t*, size_t);
template std::vector<uint8_t> normalize_to_u8(const float*, size_t);
template std::vector<uint8_t> normalize_to_u8(const double*, size_t);

}  // namespace orvane::decoders
