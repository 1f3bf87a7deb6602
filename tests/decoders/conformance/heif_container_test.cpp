// What a HEIF container (here AVIF) says about its picture beyond the coded samples: crop, turn
// and mirror in their order, and the range of deep grey samples.
#include <gtest/gtest.h>

#include <ostream>

#include <QColor>
#include <QImage>

#include "decoders/decode.h"
#include "support/test_paths.h"

namespace orvane::testing {
namespace {

using decoders::decode;
using decoders::Decoded;

constexpr QRgb R = 0xffff0000, G = 0xff00ff00, B = 0xff0000ff, W = 0xffffffff;

struct TransformCase {
    const char* file;
    QSize size;
    QRgb corners[4];  // top left, top right, bottom left, bottom right
};

void PrintTo(const TransformCase& c, std::ostream* out) {
    *out << c.file;
}

// The fixtures store 8 x 4 quadrants: red top left, green top right, blue bottom left, white.
class ContainerTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(ContainerTransform, ShowsThePictureAsTheContainerAsks) {
    const TransformCase& c = GetParam();
    const Decoded record = decode(fixture(QStringLiteral("conformance/") + QLatin1String(c.file)));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    const QImage& image = record.frames.first();
    ASSERT_EQ(image.size(), c.size);
    const QPoint corners[4] = {{0, 0},
                               {c.size.width() - 1, 0},
                               {0, c.size.height() - 1},
                               {c.size.width() - 1, c.size.height() - 1}};
    for (int i = 0; i < 4; ++i) {
        const QColor got = image.pixelColor(corners[i]);
        const QColor want = QColor::fromRgb(c.corners[i]);
        EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                      std::abs(got.blue() - want.blue()),
                  6)
            << "corner " << i << " is " << got.name().toStdString() << ", not "
            << want.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Avif, ContainerTransform,
    ::testing::Values(TransformCase{"quadrants.avif", {8, 4}, {R, G, B, W}},
                      TransformCase{"quadrants_irot1.avif", {4, 8}, {G, W, R, B}},
                      TransformCase{"quadrants_irot3.avif", {4, 8}, {B, R, W, G}},
                      TransformCase{"quadrants_imir0.avif", {8, 4}, {B, W, R, G}},
                      TransformCase{"quadrants_imir1.avif", {8, 4}, {G, R, W, B}},
                      TransformCase{"quadrants_crop.avif", {4, 2}, {R, G, B, W}},
                      // Crop first, then the turn, then the mirror.
                      TransformCase{"quadrants_crop_irot1_imir1.avif", {2, 4}, {W, G, B, R}},
                      // The EXIF orientation beside the turn must not turn it again.
                      TransformCase{"quadrants_irot1_exif6.avif", {4, 8}, {G, W, R, B}}),
    [](const auto& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// Limited-range grey of 10 and 12 bits: black and white come out black and white, not the
// range's grey ends (16 and 235).
TEST(ContainerRange, DeepLimitedGreyIsWidenedToFullRange) {
    for (const char* file : {"grey10_limited.avif", "grey12_limited.avif"}) {
        const Decoded record =
            decode(fixture(QStringLiteral("conformance/") + QLatin1String(file)));
        ASSERT_TRUE(record.ok()) << file << ": " << record.error.toStdString();
        const QImage& image = record.frames.first();
        ASSERT_EQ(image.size(), QSize(8, 2)) << file;
        EXPECT_LE(image.pixelColor(0, 0).red(), 2) << file;
        EXPECT_GE(image.pixelColor(7, 1).red(), 253) << file;
        EXPECT_EQ(image.pixelColor(7, 1).red(), image.pixelColor(7, 1).blue()) << file;
    }
}

}  // namespace
}  // namespace orvane::testing
