#pragma once

#include <cstdint>
#include <optional>

#include <QImage>

namespace orvane::library {

// A 64-bit fingerprint of what a picture looks like, for finding the same photo resized,
// re-compressed, lightly cropped or with its colours shifted. The picture is reduced to 32 x 32
// grey levels by area averaging and transformed by a two-dimensional DCT; each of the 8 x 8
// lowest frequencies gives one bit, set when it lies above their median. The picture's
// proportions and overall brightness hardly enter, its broad structure does. (The block that
// starts at the constant term held through a 5 % crop where the block after the first row and
// column did not.)
//
// Nothing for a null image or a picture without structure (a flat colour, almost black frames),
// whose bits would be noise and would match each other.
std::optional<std::uint64_t> perceptual_hash(const QImage& image);

// How many bits two fingerprints differ in (0 to 64).
inline int hash_distance(std::uint64_t a, std::uint64_t b) {
    return __builtin_popcountll(a ^ b);
}

// The side of the reduced picture the fingerprint is computed from: a thumbnail at least this
// large on its shorter side gives the same fingerprint as the full picture, up to rounding.
inline constexpr int HASH_PICTURE_SIDE = 64;

}  // namespace orvane::library
