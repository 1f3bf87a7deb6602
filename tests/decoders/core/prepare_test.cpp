#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "decoders/color/normalize.h"
#include "decoders/prepare.h"

using namespace orvane::decoders;

namespace {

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

TEST_P(LimitSize, ReducesByWholeFactorAboveTheLimit) {
    const LimitCase& c = GetParam();
    Decoded record;
    const CodecImage out = limit_size(black(c.width, c.height), record);
    EXPECT_EQ(record.reduced, c.reduced);
    EXPECT_EQ(out.width(), c.out_width);
    EXPECT_EQ(out.height(), c.out_height);
}

INSTANTIATE_TEST_SUITE_P(Cases, LimitSize,
                         ::testing::Values(LimitCase{20000, 15000, true, 10000, 7500},
                                           LimitCase{16125, 16125, true, 8063, 8063},
                                           LimitCase{16124, 16124, false, 16124, 16124},
                                           LimitCase{100000, 100000, true, 14286, 14286},
                                           LimitCase{3, 2, false, 3, 2}));

TEST(ShrinkToSide, FitsTheSquareWithoutEnlarging) {
    EXPECT_EQ(shrink_to_side(black(4000, 3000), 256).width(), 256);
    EXPECT_EQ(shrink_to_side(black(4000, 3000), 256).height(), 192);
    EXPECT_EQ(shrink_to_side(black(30, 3000), 256).width(), 3);
    EXPECT_EQ(shrink_to_side(black(10000, 1), 256).height(), 1);
    EXPECT_EQ(shrink_to_side(black(100, 50), 256).width(), 100);
}

TEST(Normalize, StretchesOrKeepsLevels) {
    const float unit[] = {0.2f, 0.8f};
    EXPECT_EQ(normalize_to_u8(unit, 2), (std::vector<uint8_t>{51, 204}));
    const double wide[] = {0.0, 500.0, 1000.0};
    EXPECT_EQ(normalize_to_u8(wide, 3), (std::vector<uint8_t>{0, 127, 255}));
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 2.0f, 4.0f};
    EXPECT_EQ(normalize_to_u8(odd, 5), (std::vector<uint8_t>{0, 255, 0, 0, 255}));
    const int32_t flat[] = {7, 7};
    EXPECT_EQ(normalize_to_u8(flat, 2), (std::vector<uint8_t>{0, 0}));
    const float none[] = {std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(normalize_to_u8(none, 1), (std::vector<uint8_t>{0}));
}

TEST(RasterToQImage, CmykWithoutProfileUsesPlainInk) {
    // Full cyan, all inks at 255, no ink.
    const CodecImage cmyk =
        pixels({255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0}, 3, 1, 4, VIPS_INTERPRETATION_CMYK);
    const QImage out = raster_to_qimage(cmyk);
    EXPECT_EQ(out.format(), QImage::Format_RGB888);
    EXPECT_EQ(out.pixelColor(0, 0), QColor(0, 255, 255));
    EXPECT_EQ(out.pixelColor(1, 0), QColor(0, 0, 0));
    EXPECT_EQ(out.pixelColor(2, 0), QColor(255, 255, 255));
}

TEST(RasterToQImage, GreyAlphaBecomesRgba) {
    const QImage out = raster_to_qimage(pixels({90, 128}, 1, 1, 2, VIPS_INTERPRETATION_B_W));
    EXPECT_EQ(out.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(out.pixelColor(0, 0), QColor(90, 90, 90, 128));
}

TEST(RasterToQImage, OddWidthRgbRowsStayAligned) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bytes.insert(bytes.end(), {uint8_t(x * 50), uint8_t(y * 100), 7});
    const QImage out = raster_to_qimage(pixels(bytes, 3, 2, 3, VIPS_INTERPRETATION_sRGB));
    EXPECT_EQ(out.pixelColor(2, 1), QColor(100, 100, 7));
}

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

TEST(Normalize, LargestValueReaches255) {
    const int16_t symmetric[] = {-100, 0, 100};
    EXPECT_EQ(normalize_to_u8(symmetric, 3), (std::vector<uint8_t>{0, 127, 255}));
}
