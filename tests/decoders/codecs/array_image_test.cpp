/*
 * Checks array_to_qimage, which turns a SampleArray of some sample type and shape into an 8-bit
 * QImage. It picks grey, RGB or RGBA from the channel count, turns channels-first arrays, keeps
 * floats in 0..1, stretches other integers, tone-maps once a float exceeds 1 or the linear flag is
 * set, and makes non-finite samples 0. It also checks that the SrgbBytes table matches srgb_gamma
 * byte for byte, and it checks SampleArray's half-float decoding and size limits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <QColor>

#include "decoders/array_image.h"
#include "decoders/sample_array.h"
#include "decoders/color/srgb_bytes.h"

namespace orvane::decoders {
namespace {

template <typename T>
SampleArray make(std::vector<std::size_t> shape, SampleType type, const std::vector<T>& values) {
    SampleArray a(std::move(shape), type);
    EXPECT_EQ(a.count(), values.size());
    std::memcpy(a.bytes(), values.data(), values.size() * sizeof(T));
    return a;
}

template <typename T>
SampleArray filled(std::vector<std::size_t> shape, SampleType type, T value) {
    // An array of the shape with every sample set to value, written through data<T>.
    SampleArray a(std::move(shape), type);
    std::fill(a.data<T>(), a.data<T>() + a.count(), value);
    return a;
}

TEST(ArrayToImage, LinearMiddleGreyGives141) {
    // key = 0.1801, exposure 0.18 / 0.1801, curve ~0.2667, transfer ~0.5533.
    const QImage image =
        array_to_qimage(filled<float>({8, 8, 3}, SampleType::Float32, 0.18f), true);
    // Three channels with the linear flag give RGB888, and every pixel of a flat input gets the
    // same level.
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(141, 141, 141));
}

TEST(ArrayToImage, UnitRangeFloatsKeepTheirLevelsUntilOneValueExceedsOne) {
    std::vector<float> values = {0.2f, 0.8f, 1.0f, 0.0f};
    const QImage plain = array_to_qimage(make({2, 2}, SampleType::Float32, values));
    ASSERT_EQ(plain.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(plain.pixel(0, 0)), 51);  // 0.2 * 255 + 0.5
    // 0.8 × 255 + 0.5 = 204.5, truncated to 204; 1.0 gives 255 and 0.0 gives 0.
    EXPECT_EQ(qGray(plain.pixel(1, 0)), 204);
    EXPECT_EQ(qGray(plain.pixel(0, 1)), 255);
    EXPECT_EQ(qGray(plain.pixel(1, 1)), 0);

    values[3] = 1.5f;  // one value above 1: the whole image is tone-mapped
    const QImage mapped = array_to_qimage(make({2, 2}, SampleType::Float32, values));
    // After tone mapping, 0.2 no longer gives 51, but the order of the levels is kept.
    EXPECT_NE(qGray(mapped.pixel(0, 0)), 51);
    EXPECT_LT(qGray(mapped.pixel(0, 1)), 255);  // 1.0 is no longer white
    EXPECT_LT(qGray(mapped.pixel(0, 0)), qGray(mapped.pixel(1, 0)));
}

TEST(ArrayToImage, NonFiniteSamplesBecomeZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QImage image = array_to_qimage(
        make({1, 4}, SampleType::Float32, std::vector<float>{nan, inf, -inf, 0.5f}));
    // NaN and both infinities give 0; 0.5 gives 0.5 × 255 + 0.5 = 128.
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(1, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(2, 0)), 0);
    EXPECT_EQ(qGray(image.pixel(3, 0)), 128);
}

TEST(ArrayToImage, AllBlackLinearImageStaysBlack) {
    const QImage image = array_to_qimage(filled<float>({4, 4, 3}, SampleType::Float32, 0.0f), true);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 0));
}

TEST(ArrayToImage, AlphaOfLinearRgbaIsClampedAndNotToneMapped) {
    std::vector<float> v;
    // Every pixel is linear middle grey; the alphas are 2.0, -1.0, 0.5 and 0.5 for the four
    // pixels.
    for (int i = 0; i < 4; ++i)
        v.insert(v.end(), {0.18f, 0.18f, 0.18f, i == 0 ? 2.0f : i == 1 ? -1.0f : 0.5f});
    const QImage image = array_to_qimage(make({2, 2, 4}, SampleType::Float32, v), true);
    ASSERT_EQ(image.format(), QImage::Format_RGBA8888);
    // Row 0 holds pixels 0 and 1, so bytes 3 and 7 are their alphas: 2.0 is clamped to 255 and
    // -1.0 to 0. Row 1 starts with pixel 2, whose alpha 0.5 gives 128 and whose red is the
    // tone-mapped 141 of middle grey.
    EXPECT_EQ(image.constScanLine(0)[3], 255);
    EXPECT_EQ(image.constScanLine(0)[7], 0);
    EXPECT_EQ(image.constScanLine(1)[3], 128);
    EXPECT_EQ(image.constScanLine(1)[0], 141);
}

TEST(ArrayToImage, ChannelsFirstArrayIsTurned) {
    SampleArray a({3, 480, 640}, SampleType::UInt8);
    std::uint8_t* d = a.data<std::uint8_t>();
    // Shape {3, 480, 640} is three planes of 480 rows by 640 columns, and sample (c, y, x) sits at
    // c × plane + y × 640 + x.
    const std::size_t plane = 480 * 640;
    std::fill(d, d + plane, 10);                  // red plane
    std::fill(d + plane, d + 2 * plane, 20);      // green plane
    std::fill(d + 2 * plane, d + 3 * plane, 30);  // blue plane
    d[plane + 5 * 640 + 7] = 99;                  // green of pixel (7, 5)
    const QImage image = array_to_qimage(a);
    // The first dimension, 3, is taken as the channels, giving a 640 × 480 image.
    ASSERT_EQ(image.size(), QSize(640, 480));
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(7, 5), QColor(10, 99, 30));
}

TEST(ArrayToImage, IntegerTypes) {
    // 16-bit: the high byte.
    const QImage wide = array_to_qimage(
        make({1, 3}, SampleType::UInt16, std::vector<std::uint16_t>{0, 0x1234, 0xffff}));
    EXPECT_EQ(qGray(wide.pixel(0, 0)), 0);
    // 0x1234 keeps its high byte, 0x12, and 0xffff gives 255.
    EXPECT_EQ(qGray(wide.pixel(1, 0)), 0x12);
    EXPECT_EQ(qGray(wide.pixel(2, 0)), 255);
    // Booleans: black and white.
    const QImage mask =
        array_to_qimage(make({1, 2}, SampleType::Bool, std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(qGray(mask.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(mask.pixel(1, 0)), 255);
    // Other integers are stretched from their minimum to their maximum.
    const QImage stretched =
        array_to_qimage(make({1, 3}, SampleType::Int16, std::vector<std::int16_t>{-100, 0, 155}));
    EXPECT_EQ(qGray(stretched.pixel(0, 0)), 0);
    // The range -100..155 spans 255, so 0 maps to (0 + 100) / 255 × 255 = 100.
    EXPECT_EQ(qGray(stretched.pixel(1, 0)), 100);
    EXPECT_EQ(qGray(stretched.pixel(2, 0)), 255);
}

TEST(ArrayToImage, LinearFlagToneMapsIntegersToo) {
    // A flat 2 is brought down to middle grey by the exposure (0.18 / 2.0001).
    const QImage image = array_to_qimage(filled<std::uint8_t>({2, 2}, SampleType::UInt8, 2), true);
    EXPECT_EQ(qGray(image.pixel(0, 0)), 141);
    // A flat 200 would need 0.0009; the exposure stops at 1/64, so it stays bright.
    const QImage bright =
        array_to_qimage(filled<std::uint8_t>({2, 2}, SampleType::UInt8, 200), true);
    EXPECT_EQ(qGray(bright.pixel(0, 0)), 250);
}

TEST(ArrayToImage, Shapes) {
    struct Case {
        std::vector<std::size_t> shape;
        QImage::Format format;
        QSize size;
    };
    // In these cases a last dimension of 1 to 4 is the channel count. When the last dimension is
    // larger and the first is at most 4, the first holds the channels; otherwise the last is kept
    // and cut to four. One channel gives grey, two give grey and alpha, three give RGB and four
    // give RGBA.
    const Case cases[] = {
        {{3, 5}, QImage::Format_Grayscale8, {5, 3}},
        {{3, 5, 1}, QImage::Format_Grayscale8, {5, 3}},  // a third dimension of 1 is dropped
        {{3, 5, 2}, QImage::Format_RGBA8888, {5, 3}},    // grey + alpha
        {{3, 5, 3}, QImage::Format_RGB888, {5, 3}},
        {{3, 5, 4}, QImage::Format_RGBA8888, {5, 3}},
        {{5, 6, 7}, QImage::Format_RGBA8888, {6, 5}},  // cut to four channels
        {{3, 5, 7}, QImage::Format_RGB888, {7, 5}},    // first dimension <= 4: channels first
        {{4, 6, 9}, QImage::Format_RGBA8888, {9, 6}},  // channels first
        {{1, 6, 9}, QImage::Format_Grayscale8, {9, 6}},
    };
    for (const Case& c : cases) {
        // The samples are left as constructed; only the format and size are compared.
        SampleArray a(c.shape, SampleType::UInt8);
        const QImage image = array_to_qimage(a);
        EXPECT_EQ(image.format(), c.format) << c.shape.size();
        EXPECT_EQ(image.size(), c.size);
    }
}

TEST(ArrayToImage, GreyAlphaExpandsToRgba) {
    const QImage image =
        array_to_qimage(make({1, 1, 2}, SampleType::UInt8, std::vector<std::uint8_t>{70, 33}));
    const uchar* p = image.constScanLine(0);
    // One grey-and-alpha pixel becomes RGBA, with the grey copied into red, green and blue.
    EXPECT_EQ(p[0], 70);
    EXPECT_EQ(p[1], 70);
    EXPECT_EQ(p[2], 70);
    EXPECT_EQ(p[3], 33);
}

TEST(ArrayToImage, FiveChannelIntegersAreStretchedOverTheKeptChannelsOnly) {
    // The fifth channel holds a huge value that must not flatten the four shown.
    std::vector<std::int32_t> v;
    // In shape {5, 1, 5} both outer dimensions exceed four, so the last is the channels, cut to
    // four, leaving 5 rows of 1 pixel. Stretched over 0..30, red is 0 and alpha is 255. With
    // 1000000 in the range, 30 would give 30 / 1000000 × 255, which is 0.
    for (int i = 0; i < 5; ++i) v.insert(v.end(), {0, 10, 20, 30, 1000000});
    const QImage image = array_to_qimage(make({5, 1, 5}, SampleType::Int32, v));
    ASSERT_EQ(image.size(), QSize(1, 5));
    const uchar* p = image.constScanLine(0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[3], 255);
}

TEST(ArrayToImage, HalfFloats) {
    // 0x3800 = 0.5, 0x3c00 = 1.0, 0x7e00 = NaN.
    const QImage image = array_to_qimage(
        make({1, 3}, SampleType::Float16, std::vector<std::uint16_t>{0x3800, 0x3c00, 0x7e00}));
    // 0.5 gives 0.5 × 255 + 0.5 = 128 and 1.0 gives 255, as for 32-bit floats; the NaN gives 0.
    EXPECT_EQ(qGray(image.pixel(0, 0)), 128);
    EXPECT_EQ(qGray(image.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(image.pixel(2, 0)), 0);
}

TEST(SrgbLevels, TableGivesTheSameByteAsTheTransferFunction) {
    // A dense sample of every float in 0..1 (the bit patterns in steps of 61, which visits every
    // bucket of the table many times), the values next to every step of the byte, and the edges.
    const SrgbBytes& table = SrgbBytes::instance();
    // The reference level: srgb_gamma scaled to 255 and rounded half up by adding 0.5 and
    // truncating.
    const auto exact = [](float y) { return std::uint8_t(srgb_gamma(y) * 255.0f + 0.5f); };
    std::size_t mismatches = 0;
    // Positive floats order like their bit patterns, so stepping the bits from 0 walks 0..1
    // upward. All mismatches are counted, but only the first four are reported one by one.
    for (std::uint32_t bits = 0; bits <= 0x3F800000u; bits += 61) {
        const float y = std::bit_cast<float>(bits);
        if (table(y) != exact(y) && ++mismatches < 5) ADD_FAILURE() << "y = " << y;
    }
    EXPECT_EQ(mismatches, 0u);
    for (int k = 1; k < 256; ++k) {
        // The linear value whose level is k - 0.5: the byte steps between its neighbours.
        float lo = 0.0f, hi = 1.0f;
        // 64 halvings narrow [lo, hi] until hi is the smallest float found whose exact level is at
        // least k.
        for (int step = 0; step < 64; ++step) {
            const float mid = (lo + hi) / 2;
            (exact(mid) >= k ? hi : lo) = mid;
        }
        const float y = hi;
        // Starts two floats below that boundary and checks five consecutive floats, with the
        // boundary in the middle.
        float near = std::nextafter(std::nextafter(y, 0.0f), 0.0f);
        for (int i = 0; i < 5; ++i, near = std::nextafter(near, 2.0f))
            EXPECT_EQ(table(near), exact(near)) << "k = " << k << ", y = " << near;
    }
    // Zero, negative zero and NaN give 0, 1.0 gives 255, and the smallest denormal must agree with
    // the formula.
    EXPECT_EQ(table(0.0f), 0);
    EXPECT_EQ(table(-0.0f), 0);
    EXPECT_EQ(table(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(table(1.0f), 255);
    EXPECT_EQ(table(std::numeric_limits<float>::denorm_min()),
              exact(std::numeric_limits<float>::denorm_min()));
}

TEST(SampleArray, HalfFloatBits) {
    const struct {
        std::uint16_t bits;
        float value;
    } cases[] = {
        {0x3c00, 1.0f},           {0xc000, -2.0f},          {0x3555, 0.33325195f},
        {0x0001, 5.9604645e-08f}, {0x03ff, 6.0975552e-05f}, {0x7bff, 65504.0f},
        {0x0000, 0.0f},
    };
    // The cases include 65504, the largest finite half, and two values below the normal range.
    for (const auto& c : cases) EXPECT_EQ(half_to_float(c.bits), c.value) << std::hex << c.bits;
    // 0x7c00 decodes to infinity and 0x8000 to zero with its sign bit set.
    EXPECT_TRUE(std::isinf(half_to_float(0x7c00)));
    EXPECT_TRUE(std::isnan(half_to_float(0x7e00)));
    EXPECT_TRUE(std::signbit(half_to_float(0x8000)));
}

TEST(SampleArray, RefusesAbsurdSizesBeforeAllocating) {
    // 300000 × 300000 × 3 bytes is 2.7 × 10^11 and is refused before any allocation, and a zero
    // dimension is refused too. A valid array's byte_size is the product of its dimensions and the
    // sample size: 2 × 3 × 4 × 8 = 192.
    EXPECT_THROW(SampleArray({300000, 300000, 3}, SampleType::UInt8), LoadError);
    EXPECT_THROW(SampleArray::check_size(1u << 31, 1u << 31, 4, SampleType::Float32), LoadError);
    EXPECT_THROW(SampleArray({0, 5}, SampleType::UInt8), LoadError);
    EXPECT_EQ(SampleArray({2, 3, 4}, SampleType::Float64).byte_size(), 2u * 3 * 4 * 8);
    EXPECT_EQ(sample_type_name(SampleType::Float32), QStringLiteral("float32"));
    EXPECT_EQ(sample_type_name(SampleType::Bool), QStringLiteral("bool"));
}

}  // namespace
}  // namespace orvane::decoders
