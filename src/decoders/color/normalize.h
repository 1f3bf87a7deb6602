#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::decoders {

// Stretches samples to 0..255: unit-range data keeps its levels, anything else is stretched from
// its finite minimum to its finite maximum; NaN and -inf give 0, +inf gives 255.
template <typename T>
std::vector<uint8_t> normalize_to_u8(const T* values, size_t count);

extern template std::vector<uint8_t> normalize_to_u8(const int8_t*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const int16_t*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const int32_t*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const int64_t*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const uint16_t*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const uint32_t*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const uint64_t*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const float*, size_t);
extern template std::vector<uint8_t> normalize_to_u8(const double*, size_t);

}  // namespace orvane::decoders
