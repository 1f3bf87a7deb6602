/*
 * Converts a numeric sample array of any element type and layout into an 8-bit QImage. layout_of
 * works out where height, width and channels lie. gather copies the kept samples into interleaved
 * order. Float or linear data is then tone-mapped to sRGB bytes with an automatic exposure, and
 * integer data is narrowed or stretched. wrap copies the bytes into a QImage whose format matches
 * the channel count.
 */
#include "decoders/array_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decoders/load_error.h"
#include "decoders/color/normalize.h"
#include "decoders/color/srgb_bytes.h"

namespace orvane::decoders {

namespace {

// The Rec. 709 luma weights for red, green and blue, used to measure the brightness of colour
// pixels.
constexpr float LUMA_R = 0.2126f;
constexpr float LUMA_G = 0.7152f;
constexpr float LUMA_B = 0.0722f;
// Keeps the logarithm finite for black pixels: log(0.0001) is about -9.2.
constexpr double LOG_OFFSET = 0.0001;
constexpr double MIDDLE_GREY = 0.18;
constexpr double KEY_FLOOR = 1e-06;
// Exposure is clamped between 1/64 and 64.
constexpr double EXPOSURE_MIN = 0.015625;
constexpr double EXPOSURE_MAX = 64.0;
// One row and one column in four, which is one sample in sixteen.
constexpr std::size_t KEY_STEP = 4;

// Where sample (y, x, c) lives, in elements, for the array as laid out.
struct Layout {
    std::size_t height = 0;
    std::size_t width = 0;
    std::size_t channels = 1;  // kept channels, 1..4
    std::size_t stride_y = 0;
    std::size_t stride_x = 0;
    std::size_t stride_c = 0;
};

Layout layout_of(const SampleArray& array) {
    const auto& shape = array.shape();
    Layout l;
    // A 2-D array, or one with a single trailing channel, is read as grey in row-major order.
    if (shape.size() == 2 || (shape.size() == 3 && shape[2] == 1)) {
        l.height = shape[0];
        l.width = shape[1];
        l.stride_y = l.width;
        l.stride_x = 1;
        return l;
    }
    // A small first axis with a wide last axis is read as planar data. For shape {3, 480, 640}
    // that gives 3 channels of 480×640, with each channel plane 307,200 elements apart.
    if (shape[0] >= 1 && shape[0] <= 4 && shape[2] > 4) {
        // channels x height x width
        l.height = shape[1];
        l.width = shape[2];
        l.channels = shape[0];
        l.stride_c = l.height * l.width;
        l.stride_y = l.width;
        l.stride_x = 1;
        return l;
    }
    // Everything else is read as interleaved data with channels last. A shape of {480, 640, 5}
    // keeps 4 channels, and stride_x = 5 skips the fifth.
    l.height = shape[0];
    l.width = shape[1];
    l.channels = std::min<std::size_t>(shape[2], 4);
    l.stride_c = 1;
    l.stride_x = shape[2];
    l.stride_y = l.width * shape[2];
    return l;
}

// Gathers the kept samples into a contiguous height x width x channels vector.
template <typename T, typename Out, typename Convert>
std::vector<Out> gather(const SampleArray& array, const Layout& l, Convert convert) {
    // The output is always interleaved, with height × width × kept channels elements.
    std::vector<Out> out(l.height * l.width * l.channels);
    const T* src = array.data<T>();
    Out* dst = out.data();
    for (std::size_t y = 0; y < l.height; ++y) {
        for (std::size_t x = 0; x < l.width; ++x) {
            const T* p = src + y * l.stride_y + x * l.stride_x;
            for (std::size_t c = 0; c < l.channels; ++c) *dst++ = convert(p[c * l.stride_c]);
        }
    }
    return out;
}

float finite_or_zero(double v) {
    // Infinities, NaNs and doubles beyond float range (1e300 becomes infinity as a float) all
    // become 0.
    const float f = float(v);
    return std::isfinite(f) ? f : 0.0f;
}

std::vector<float> to_reals(const SampleArray& array, const Layout& l) {
    auto real = [](auto v) { return finite_or_zero(double(v)); };
    switch (array.type()) {
        case SampleType::UInt8:
            return gather<std::uint8_t, float>(array, l, real);
        case SampleType::UInt16:
            return gather<std::uint16_t, float>(array, l, real);
        case SampleType::UInt32:
            return gather<std::uint32_t, float>(array, l, real);
        case SampleType::UInt64:
            return gather<std::uint64_t, float>(array, l, real);
        case SampleType::Int8:
            return gather<std::int8_t, float>(array, l, real);
        case SampleType::Int16:
            return gather<std::int16_t, float>(array, l, real);
        case SampleType::Int32:
            return gather<std::int32_t, float>(array, l, real);
        case SampleType::Int64:
            return gather<std::int64_t, float>(array, l, real);
        case SampleType::Float16:
            // Half-precision samples are stored as raw 16-bit patterns and are expanded with
            // half_to_float.
            return gather<std::uint16_t, float>(
                array, l, [](std::uint16_t h) { return finite_or_zero(half_to_float(h)); });
        case SampleType::Float32:
            return gather<float, float>(array, l, real);
        case SampleType::Float64:
            return gather<double, float>(array, l, real);
        case SampleType::Bool:
            return gather<std::uint8_t, float>(array, l,
                                               [](std::uint8_t b) { return b ? 1.0f : 0.0f; });
    }
    return {};
}

float aces(float x) {
    // A filmic curve: 0 maps to 0 and 1 maps to 2.54/3.16 ≈ 0.80, and large inputs approach
    // 2.51/2.43 ≈ 1.03, which the clamp holds at 1.
    const float y = x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f);
    return std::clamp(y, 0.0f, 1.0f);
}

// The automatic exposure: middle grey over the log-average luminance of one sample in sixteen.
float exposure(const std::vector<float>& v, const Layout& l, std::size_t colour) {
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t y = 0; y < l.height; y += KEY_STEP) {
        for (std::size_t x = 0; x < l.width; x += KEY_STEP) {
            const float* p = v.data() + (y * l.width + x) * l.channels;
            double lum;
            // One colour channel (grey, or grey with alpha) uses the sample itself, and three
            // colour channels use the luma weights.
            if (colour == 1)
                lum = p[0];
            else if (colour >= 3)
                lum = LUMA_R * p[0] + LUMA_G * p[1] + LUMA_B * p[2];
            else
                lum = p[0];
            sum += std::log(LOG_OFFSET + lum);
            ++n;
        }
    }
    // The key is the geometric mean luminance. An image that is uniformly 0.045 gives a factor of
    // about 0.18/0.045 = 4.
    const double key = std::exp(sum / double(n));
    return float(std::clamp(MIDDLE_GREY / std::max(key, KEY_FLOOR), EXPOSURE_MIN, EXPOSURE_MAX));
}

std::vector<std::uint8_t> reals_to_bytes(std::vector<float> v, const Layout& l, bool linear) {
    // A second or fourth channel is treated as alpha. The result is 1 or 3 colour channels.
    const std::size_t alpha = (l.channels == 2 || l.channels == 4) ? 1 : 0;
    const std::size_t colour = l.channels - alpha;
    const std::size_t pixels = l.height * l.width;
    float peak = 0.0f;
    for (std::size_t i = 0; i < pixels; ++i) {
        const float* p = v.data() + i * l.channels;
        for (std::size_t c = 0; c < colour; ++c) peak = std::max(peak, p[c]);
        // Alpha is clamped to [0, 1] here so that both output branches can scale it straight to a
        // byte.
        if (alpha) v[i * l.channels + colour] = std::clamp(p[colour], 0.0f, 1.0f);
    }
    // Linear data, or any colour value above 1, goes through exposure and tone mapping. Otherwise
    // the values are treated as already display-ready in [0, 1].
    if (linear || peak > 1.0f) {
        for (std::size_t i = 0; i < pixels; ++i) {
            float* p = v.data() + i * l.channels;
            // Negative values are clamped to 0 before the exposure is measured, so the log stays
            // defined.
            for (std::size_t c = 0; c < colour; ++c) p[c] = std::max(p[c], 0.0f);
        }
        const float factor = exposure(v, l, colour);
        const SrgbBytes& srgb = SrgbBytes::instance();
        std::vector<std::uint8_t> out(v.size());
        for (std::size_t i = 0; i < pixels; ++i) {
            const float* p = v.data() + i * l.channels;
            std::uint8_t* o = out.data() + i * l.channels;
            // Each value is scaled by the exposure, compressed by aces, and then converted to a
            // byte by SrgbBytes.
            for (std::size_t c = 0; c < colour; ++c) o[c] = srgb(aces(p[c] * factor));
            if (alpha) o[colour] = std::uint8_t(p[colour] * 255.0f + 0.5f);
        }
        return out;
    } else {
        for (std::size_t i = 0; i < pixels; ++i) {
            float* p = v.data() + i * l.channels;
            for (std::size_t c = 0; c < colour; ++c) p[c] = std::clamp(p[c], 0.0f, 1.0f);
        }
    }
    std::vector<std::uint8_t> out(v.size());
    // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5, which truncates to 128.
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = std::uint8_t(v[i] * 255.0f + 0.5f);
    return out;
}

template <typename T>
std::vector<std::uint8_t> stretched(const SampleArray& array, const Layout& l) {
    const std::vector<T> v = gather<T, T>(array, l, [](T x) { return x; });
    return normalize_to_u8<T>(v.data(), v.size());
}

std::vector<std::uint8_t> integers_to_bytes(const SampleArray& array, const Layout& l) {
    switch (array.type()) {
        case SampleType::UInt8:
            return gather<std::uint8_t, std::uint8_t>(array, l, [](std::uint8_t x) { return x; });
        case SampleType::UInt16:
            return gather<std::uint16_t, std::uint8_t>(
                array, l, [](std::uint16_t x) { return std::uint8_t(x >> 8); });
        case SampleType::Bool:
            return gather<std::uint8_t, std::uint8_t>(
                array, l, [](std::uint8_t x) { return std::uint8_t(x ? 255 : 0); });
        case SampleType::UInt32:
            // Wider and signed integers go through normalize_to_u8, which works over the whole
            // gathered buffer.
            return stretched<std::uint32_t>(array, l);
        case SampleType::UInt64:
            return stretched<std::uint64_t>(array, l);
        case SampleType::Int8:
            return stretched<std::int8_t>(array, l);
        case SampleType::Int16:
            return stretched<std::int16_t>(array, l);
        case SampleType::Int32:
            return stretched<std::int32_t>(array, l);
        case SampleType::Int64:
            return stretched<std::int64_t>(array, l);
        // Float types never reach this function, because array_to_qimage sends them down the
        // real-number route.
        default:
            break;
    }
    return {};
}

QImage wrap(const std::vector<std::uint8_t>& bytes, const Layout& l) {
    const int w = int(l.width);
    const int h = int(l.height);
    QImage::Format format = QImage::Format_RGBA8888;
    // Two and four channels both use RGBA. A two-channel image is expanded from grey plus alpha
    // below.
    if (l.channels == 1) format = QImage::Format_Grayscale8;
    if (l.channels == 3) format = QImage::Format_RGB888;
    QImage image(w, h, format);
    // A QImage that cannot allocate its pixels is null, and that becomes a load error.
    if (image.isNull()) throw LoadError(QStringLiteral("memória insuficiente para a imagem"));
    const std::uint8_t* src = bytes.data();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* line = image.scanLine(y);
        if (l.channels == 2) {
            for (int x = 0; x < w; ++x, src += 2) {
                line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = src[0];
                line[4 * x + 3] = src[1];
            }
        } else {
            const std::size_t n = std::size_t(w) * l.channels;
            // Copied one row at a time because QImage pads each scan line to a multiple of 4
            // bytes. An RGB888 row 3 pixels wide holds 9 bytes but takes 12.
            std::memcpy(line, src, n);
            src += n;
        }
    }
    return image;
}

}  // namespace

float srgb_gamma(float x) {
    // The sRGB transfer curve: a linear part near black, then a power of 1/2.4. An input of 0.5
    // gives about 0.735.
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.4166666666666667f) - 0.055f;
}

QImage array_to_qimage(const SampleArray& array, bool linear) {
    if (array.empty()) throw LoadError(QStringLiteral("imagem vazia"));
    const Layout l = layout_of(array);
    // Capping width at INT32_MAX / 4 keeps four bytes per pixel on one line within int, and keeps
    // the int casts in wrap exact.
    if (l.width > std::size_t(INT32_MAX / 4) || l.height > std::size_t(INT32_MAX))
        throw LoadError(QStringLiteral("imagem grande demais"));
    // Float data, or any data marked linear, takes the tone-mapping route. Other integer data
    // keeps its own scale.
    if (is_float_type(array.type()) || linear)
        return wrap(reals_to_bytes(to_reals(array, l), l, linear), l);
    return wrap(integers_to_bytes(array, l), l);
}

}  // namespace orvane::decoders
