/*
 * Exercises the steps that prepare pixels after decoding: capping oversized images by a whole
 * factor, block averaging in every sample format, fitting into a square, stretching samples to 8
 * bits, and converting between CodecImage and QImage. Each helper initialises the codec library
 * before it builds a libvips image, so the tests run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QFile>
#include <QTemporaryDir>

#include "decoders/codec/block_average.h"
#include "decoders/codec/codec_image.h"
#include "decoders/color/normalize.h"
#include "decoders/decode.h"
#include "decoders/prepare.h"

using namespace orvane::decoders;

namespace {

// Every sample is zero, so the limit tests depend only on the dimensions.
CodecImage black(int width, int height) {
    initialize_codec_library();
    return CodecImage::from_vips(vips::VImage::black(width, height));
}

CodecImage pixels(const std::vector<uint8_t>& bytes, int width, int height, int bands,
                  VipsInterpretation interpretation) {
    initialize_codec_library();
    return CodecImage::from_vips(vips_image_from_pixels(bytes.data(), bytes.size(), width, height,
                                                        bands, VIPS_FORMAT_UCHAR, interpretation));
}

}  // namespace

struct LimitCase {
    int width;
    int height;
    bool reduced;
    int out_width;
    int out_height;
};

class LimitSize : public ::testing::TestWithParam<LimitCase> {};

// limit_size reports whether it reduced through the Decoded record passed alongside, not through
// the returned image.
TEST_P(LimitSize, ReducesByWholeFactorAboveTheLimit) {
    const LimitCase& c = GetParam();
    Decoded record;
    const CodecImage out = limit_size(black(c.width, c.height), record);
    EXPECT_EQ(record.reduced, c.reduced);
    EXPECT_EQ(out.width(), c.out_width);
    EXPECT_EQ(out.height(), c.out_height);
}

// Outputs round up, so 16125 / 2 gives 8063. A 16124 square passes untouched while a 16125 square
// halves, so the limit lies between them. 100000 needs factor 7 because factor 6 would leave 16667
// per side, above the 16124 that passes, and 100000 / 7 rounds up to 14286.
INSTANTIATE_TEST_SUITE_P(Cases, LimitSize,
                         ::testing::Values(LimitCase{20000, 15000, true, 10000, 7500},
                                           LimitCase{16125, 16125, true, 8063, 8063},
                                           LimitCase{16124, 16124, false, 16124, 16124},
                                           LimitCase{100000, 100000, true, 14286, 14286},
                                           LimitCase{3, 2, false, 3, 2}));

// 5 x 3 samples averaged in 2 x 2 blocks: full blocks, a last column and a last row of partial
// blocks, a 1 x 1 corner; integer means round to nearest (2.75 -> 3, 2.5 -> 3, -2.5 -> -3).
template <typename T>
std::vector<double> shrunk_5x3(VipsBandFormat format, const std::vector<double>& in) {
    initialize_codec_library();
    // Inputs are converted from double into T, so only signed types are given negative values.
    std::vector<T> samples(in.begin(), in.end());
    const vips::VImage image = vips_image_from_pixels(samples.data(), samples.size() * sizeof(T), 5,
                                                      3, 1, format, VIPS_INTERPRETATION_B_W);
    // The edge blocks are partial, which makes the output 3 x 2, and the sample format must stay
    // that of the input.
    const vips::VImage out = shrink_blocks(image, 2);
    EXPECT_EQ(out.width(), 3);
    EXPECT_EQ(out.height(), 2);
    EXPECT_EQ(out.format(), format);
    std::vector<double> values;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) values.push_back(out.getpoint(x, y)[0]);
    return values;
}

TEST(ShrinkBlocks, AveragesWholeAndPartialBlocksOfEverySampleType) {
    const std::vector<double> in = {1, 2, 10, 11, 7,  //
                                    3, 5, 12, 13, 8,  //
                                    4, 1, 20, 21, 9};
    // Blocks: 11/4, 46/4, 15/2 | 5/2, 41/2, 9.
    const std::vector<double> rounded = {3, 12, 8, 3, 21, 9};
    // Every integer width gives the same rounded means, while float and double keep the exact
    // fractions.
    EXPECT_EQ(shrunk_5x3<uint8_t>(VIPS_FORMAT_UCHAR, in), rounded);
    EXPECT_EQ(shrunk_5x3<uint16_t>(VIPS_FORMAT_USHORT, in), rounded);
    EXPECT_EQ(shrunk_5x3<uint32_t>(VIPS_FORMAT_UINT, in), rounded);
    EXPECT_EQ(shrunk_5x3<float>(VIPS_FORMAT_FLOAT, in),
              (std::vector<double>{2.75, 11.5, 7.5, 2.5, 20.5, 9}));
    EXPECT_EQ(shrunk_5x3<double>(VIPS_FORMAT_DOUBLE, in),
              (std::vector<double>{2.75, 11.5, 7.5, 2.5, 20.5, 9}));
    // Negating every sample checks that signed rounding mirrors the positive case: -11.5 becomes
    // -12 just as 11.5 becomes 12.
    std::vector<double> negative;
    for (double v : in) negative.push_back(-v);
    const std::vector<double> negative_rounded = {-3, -12, -8, -3, -21, -9};
    EXPECT_EQ(shrunk_5x3<int8_t>(VIPS_FORMAT_CHAR, negative), negative_rounded);
    EXPECT_EQ(shrunk_5x3<int16_t>(VIPS_FORMAT_SHORT, negative), negative_rounded);
    EXPECT_EQ(shrunk_5x3<int32_t>(VIPS_FORMAT_INT, negative), negative_rounded);
}

TEST(ShrinkBlocks, LargeBlocksOfWideSamplesDoNotOverflow) {
    // 300 x 300 blocks of 65535: the sum needs more than 32 bits.
    initialize_codec_library();
    const vips::VImage white = (vips::VImage::black(600, 300) + 65535).cast(VIPS_FORMAT_USHORT);
    // Each 300 x 300 block sums 90000 x 65535, about 5.9 billion, which is beyond the 4.29 billion
    // a 32-bit unsigned sum holds. A correct mean stays 65535.
    const vips::VImage out = shrink_blocks(white, 300);
    ASSERT_EQ(out.width(), 2);
    EXPECT_EQ(out.getpoint(0, 0)[0], 65535);
    EXPECT_EQ(out.getpoint(1, 0)[0], 65535);
}

TEST(ShrinkBlocks, StreamsASequentialFileBandByBand) {
    // A file read once from top to bottom gives what a mean of each 3 x 3 block of the same
    // pixels in memory gives, across the strips the reduction asks for.
    initialize_codec_library();
    // Neither size divides by 3: 1000 = 333 x 3 + 1 leaves a one-pixel column, and 998 = 332 x 3 +
    // 2 leaves a two-row strip.
    const int width = 1000, height = 998, bands = 3;
    std::vector<uint8_t> pixels(std::size_t(width) * height * bands);
    // The pattern changes along both axes and per band, so a block taken from the wrong place or
    // band changes the mean.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bands; ++b)
                pixels[(std::size_t(y) * width + x) * bands + b] =
                    uint8_t((x * 7 + y * 13 + b * 50) % 256);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("pattern.png")));
    vips_image_from_pixels(pixels.data(), pixels.size(), width, height, bands, VIPS_FORMAT_UCHAR)
        .pngsave(path.constData());
    // Sequential access lets the PNG be read only once from top to bottom, so a reduction that
    // went back to earlier rows would fail.
    const vips::VImage file = vips::VImage::new_from_file(
        path.constData(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    size_t size = 0;
    // write_to_memory returns a buffer from GLib's allocator, so the unique_ptr releases it with
    // g_free.
    std::unique_ptr<void, decltype(&g_free)> memory(shrink_blocks(file, 3).write_to_memory(&size),
                                                    &g_free);
    // These are 1000 and 998 divided by 3 and rounded up.
    const int out_width = 334, out_height = 333;
    ASSERT_EQ(size, std::size_t(out_width) * out_height * bands);
    const auto* out = static_cast<const uint8_t*>(memory.get());
    int wrong = 0;
    for (int oy = 0; oy < out_height; ++oy) {
        for (int ox = 0; ox < out_width; ++ox) {
            for (int b = 0; b < bands; ++b) {
                // count covers only pixels inside the image, so the edge blocks divide by 3, 6 or
                // 2 instead of 9.
                int sum = 0, count = 0;
                for (int y = oy * 3; y < std::min(height, oy * 3 + 3); ++y)
                    for (int x = ox * 3; x < std::min(width, ox * 3 + 3); ++x, ++count)
                        sum += pixels[(std::size_t(y) * width + x) * bands + b];
                // Adding half the count before integer division rounds halves up, matching the
                // nearest rounding for positive samples: a sum of 5 over 2 gives 3.
                const int expected = (sum + count / 2) / count;
                wrong += out[(std::size_t(oy) * out_width + ox) * bands + b] != expected;
            }
        }
    }
    // Counting mismatches, rather than asserting each one, keeps a failure down to one line.
    EXPECT_EQ(wrong, 0);
}

// The longer side becomes 256 and the other scales in proportion: 3000 x 256 / 4000 = 192.
TEST(ShrinkToSide, FitsTheSquareWithoutEnlarging) {
    EXPECT_EQ(shrink_to_side(black(4000, 3000), 256).width(), 256);
    EXPECT_EQ(shrink_to_side(black(4000, 3000), 256).height(), 192);
    // 30 x 256 / 3000 = 2.56 rounds to 3, and a one-pixel side never drops to zero. A 100 x 50
    // image already fits and is not enlarged.
    EXPECT_EQ(shrink_to_side(black(30, 3000), 256).width(), 3);
    EXPECT_EQ(shrink_to_side(black(10000, 1), 256).height(), 1);
    EXPECT_EQ(shrink_to_side(black(100, 50), 256).width(), 100);
}

TEST(Normalize, StretchesOrKeepsLevels) {
    // Values already inside 0..1 are multiplied by 255 (0.2 gives 51, 0.8 gives 204) rather than
    // stretched to 0 and 255.
    const float unit[] = {0.2f, 0.8f};
    EXPECT_EQ(normalize_to_u8(unit, 2), (std::vector<uint8_t>{51, 204}));
    // Values beyond that range are stretched from their minimum to their maximum and truncated:
    // 500 of 1000 gives 127.5, stored as 127.
    const double wide[] = {0.0, 500.0, 1000.0};
    EXPECT_EQ(normalize_to_u8(wide, 3), (std::vector<uint8_t>{0, 127, 255}));
    // NaN maps to 0 and the infinities clamp to the two ends. The stretch spans only the finite
    // values 2 to 4, so 2 gives 0 and 4 gives 255.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 2.0f, 4.0f};
    EXPECT_EQ(normalize_to_u8(odd, 5), (std::vector<uint8_t>{0, 255, 0, 0, 255}));
    // A flat range has nothing to stretch, and an all-NaN input has no range at all; both give 0.
    const int32_t flat[] = {7, 7};
    EXPECT_EQ(normalize_to_u8(flat, 2), (std::vector<uint8_t>{0, 0}));
    const float none[] = {std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(normalize_to_u8(none, 1), (std::vector<uint8_t>{0}));
}

TEST(RasterToQImage, CmykWithoutProfileUsesPlainInk) {
    // Full cyan, all inks at 255, no ink.
    const CodecImage cmyk =
        pixels({255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0}, 3, 1, 4, VIPS_INTERPRETATION_CMYK);
    // With no embedded profile the inks convert directly, so full cyan removes only red, all inks
    // at 255 give black and no ink gives white.
    const QImage out = raster_to_qimage(cmyk);
    EXPECT_EQ(out.format(), QImage::Format_RGB888);
    EXPECT_EQ(out.pixelColor(0, 0), QColor(0, 255, 255));
    EXPECT_EQ(out.pixelColor(1, 0), QColor(0, 0, 0));
    EXPECT_EQ(out.pixelColor(2, 0), QColor(255, 255, 255));
}

TEST(RasterToQImage, GreyAlphaBecomesRgba) {
    // Grey plus alpha expands to four 8-bit channels, with the grey copied into red, green and
    // blue.
    const QImage out = raster_to_qimage(pixels({90, 128}, 1, 1, 2, VIPS_INTERPRETATION_B_W));
    EXPECT_EQ(out.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(out.pixelColor(0, 0), QColor(90, 90, 90, 128));
}

// Three RGB pixels take 9 bytes per row, while QImage pads each row to a multiple of 4 bytes (12
// here). A copy that ignored the padding would shift row 1 and misplace pixel (2, 1).
TEST(RasterToQImage, OddWidthRgbRowsStayAligned) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bytes.insert(bytes.end(), {uint8_t(x * 50), uint8_t(y * 100), 7});
    const QImage out = raster_to_qimage(pixels(bytes, 3, 2, 3, VIPS_INTERPRETATION_sRGB));
    EXPECT_EQ(out.pixelColor(2, 1), QColor(100, 100, 7));
}

// An image whose every alpha is 255 loses its alpha band. A single partly transparent pixel keeps
// four bands, and its colour and alpha survive the round trip back to QImage.
TEST(QImageToRaster, OpaqueBecomesRgbTransparentStaysRgba) {
    QImage opaque(4, 3, QImage::Format_ARGB32);
    opaque.fill(QColor(1, 2, 3, 255));
    EXPECT_EQ(qimage_to_raster(opaque).image().bands(), 3);
    QImage clear = opaque;
    clear.setPixelColor(3, 2, QColor(1, 2, 3, 10));
    const CodecImage raster = qimage_to_raster(clear);
    ASSERT_EQ(raster.image().bands(), 4);
    EXPECT_EQ(raster_to_qimage(raster).pixelColor(3, 2), QColor(1, 2, 3, 10));
}

// The spread runs from -100 to 100, so 0 sits at 127.5, truncated to 127, and the largest value
// lands exactly on 255.
TEST(Normalize, LargestValueReaches255) {
    const int16_t symmetric[] = {-100, 0, 100};
    EXPECT_EQ(normalize_to_u8(symmetric, 3), (std::vector<uint8_t>{0, 127, 255}));
}
