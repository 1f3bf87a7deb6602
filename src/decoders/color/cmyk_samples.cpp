/*
 * Converts CMYK samples to sRGB in place with LittleCMS. The embedded profile and a built-in sRGB
 * profile make a perceptual transform, and pixels are gathered into CMYK quadruples in batches and
 * transformed. The RGB result is then written back over each pixel's first three samples.
 */
#include "decoders/color/cmyk_samples.h"

#include <cstring>
#include <memory>

#include <lcms2.h>

#include "decoders/color/icc_profile.h"

namespace orvane::decoders {

namespace {

// Deleters that let unique_ptr release LittleCMS handles on every return path.
struct TransformCloser {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};

}  // namespace

bool cmyk_to_srgb(std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& black,
                  int channels, int bits, const QByteArray& profile) {
    if (channels < 3 || (bits != 8 && bits != 16)) return false;
    const IccProfile input(profile);
    if (!input || cmsGetColorSpace(input.get()) != cmsSigCmykData) return false;
    const std::unique_ptr<void, ProfileCloser> srgb(cmsCreate_sRGBProfile());
    if (!srgb) return false;
    const std::size_t bytes = std::size_t(bits / 8);
    // The _REV formats tell LittleCMS the values are inverted, matching samples where 0 is full
    // ink.
    const cmsUInt32Number in_format = bits == 8 ? TYPE_CMYK_8_REV : TYPE_CMYK_16_REV;
    const cmsUInt32Number out_format = bits == 8 ? TYPE_RGB_8 : TYPE_RGB_16;
    const std::unique_ptr<void, TransformCloser> transform(
        cmsCreateTransform(input.get(), in_format, srgb.get(), out_format, INTENT_PERCEPTUAL, 0));
    if (!transform) return false;
    const std::size_t count = black.size() / bytes;
    // The pixel buffer must cover every pixel the black plane counts; otherwise nothing is touched
    // and false comes back.
    if (pixels.size() < count * std::size_t(channels) * bytes) return false;
    // Row by row: each pixel's C, M, Y and K gathered, turned, and the RGB put back.
    constexpr std::size_t ROW = 4096;
    std::vector<std::uint8_t> cmyk(ROW * 4 * bytes), rgb(ROW * 3 * bytes);
    for (std::size_t first = 0; first < count; first += ROW) {
        const std::size_t n = std::min(ROW, count - first);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = &pixels[(first + i) * std::size_t(channels) * bytes];
            // Cyan, magenta and yellow fill slots 0 to 2 of each quadruple, and black from its own
            // plane fills slot 3.
            std::memcpy(&cmyk[i * 4 * bytes], p, 3 * bytes);
            std::memcpy(&cmyk[(i * 4 + 3) * bytes], &black[(first + i) * bytes], bytes);
        }
        cmsDoTransform(transform.get(), cmyk.data(), rgb.data(), cmsUInt32Number(n));
        for (std::size_t i = 0; i < n; ++i)
            std::memcpy(&pixels[(first + i) * std::size_t(channels) * bytes], &rgb[i * 3 * bytes],
                        3 * bytes);
    }
    return true;
}

}  // namespace orvane::decoders
