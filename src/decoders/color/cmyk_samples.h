#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>

namespace orvane::decoders {

// Turns CMYK samples into sRGB in place through the picture's CMYK profile (perceptual intent):
// the first three of each pixel's `channels` samples are cyan, magenta and yellow and `black` holds
// one sample per pixel, all of `bits` (8 or 16) and running from full ink at 0 to none at the
// maximum; the first three become red, green and blue, the others (alpha) stay. False, with the
// samples unchanged, when the profile is not a CMYK profile LittleCMS can use.
bool cmyk_to_srgb(std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& black,
                  int channels, int bits, const QByteArray& profile);

}  // namespace orvane::decoders
