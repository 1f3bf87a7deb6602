#include <atomic>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "viewer/canvas/smooth_copy.h"

namespace orvane::viewer {
namespace {

// Left half one colour, right half another, in the given layout.
QImage halves(int w, int h, QImage::Format format, QColor left, QColor right) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(right);
    QPainter(&img).fillRect(0, 0, w / 2, h, left);
    return img.convertToFormat(format);
}

struct CopyCase {
    const char* name;
    QImage::Format format;
    QSize source;
    QSize size;
};

class SmoothCopy : public ::testing::TestWithParam<CopyCase> {};

// Every layout and reduction: the exact size asked, a layout that paints without conversion,
// each half keeping its colour, and the seam averaged rather than dropped or shifted.
TEST_P(SmoothCopy, KeepsColoursAndGeometryAtTheExactSize) {
    const CopyCase& c = GetParam();
    const QColor left(200, 40, 40), right(20, 60, 220);
    const QImage source = halves(c.source.width(), c.source.height(), c.format, left, right);
    const std::atomic<bool> stop{false};
    const QImage copy = smooth_copy(source, c.size, stop);
    ASSERT_EQ(copy.size(), c.size);
    EXPECT_TRUE(copy.format() == QImage::Format_RGB32 ||
                copy.format() == QImage::Format_ARGB32_Premultiplied);
    const QColor want_left = source.pixelColor(0, 0);
    const QColor want_right = source.pixelColor(source.width() - 1, 0);
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue());
    };
    const int y = c.size.height() / 2;
    EXPECT_LE(distance(copy.pixelColor(0, y), want_left), 3) << c.name;
    EXPECT_LE(distance(copy.pixelColor(c.size.width() / 4, y), want_left), 3) << c.name;
    EXPECT_LE(distance(copy.pixelColor(c.size.width() * 3 / 4, y), want_right), 3) << c.name;
    EXPECT_LE(distance(copy.pixelColor(c.size.width() - 1, y), want_right), 3) << c.name;
    // The seam lies in the middle: left of it is left's colour, right of it right's.
    int first_right = -1;
    for (int x = 0; x < c.size.width() && first_right < 0; ++x) {
        const QColor at = copy.pixelColor(x, y);
        if (distance(at, want_right) < distance(at, want_left)) first_right = x;
    }
    EXPECT_NEAR(first_right, c.size.width() / 2, 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SmoothCopy,
    ::testing::Values(
        // A 24 MP photo to a window: blocks of 5, then the last step to the exact size.
        CopyCase{"rgb888_photo", QImage::Format_RGB888, {6000, 4000}, {1099, 733}},
        CopyCase{"rgb32", QImage::Format_RGB32, {1201, 803}, {300, 200}},
        CopyCase{"premultiplied", QImage::Format_ARGB32_Premultiplied, {999, 333}, {100, 33}},
        CopyCase{"rgbx", QImage::Format_RGBX8888, {640, 480}, {64, 48}},
        CopyCase{"grey", QImage::Format_Grayscale8, {801, 601}, {200, 150}},
        // Straight alpha cannot be averaged channel by channel: the general path.
        CopyCase{"straight_alpha", QImage::Format_ARGB32, {800, 600}, {200, 150}},
        // Below a reduction of two no blocks are averaged.
        CopyCase{"slight", QImage::Format_RGB888, {1000, 700}, {700, 490}},
        // Blocks that do not divide the size: the partial ones at the edges still count.
        CopyCase{"partial_blocks", QImage::Format_RGB888, {1003, 1001}, {100, 100}}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(SmoothCopyAlpha, TransparentPixelsLendNoColourToTheirNeighbours) {
    // An opaque half averaged with a fully transparent one: half coverage of the opaque colour,
    // not a darkened or tinted one.
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter(&img).fillRect(0, 0, 200, 400, QColor(0, 200, 0));
    const std::atomic<bool> stop{false};
    const QImage copy = smooth_copy(img, QSize(1, 1), stop);
    ASSERT_EQ(copy.format(), QImage::Format_ARGB32_Premultiplied);
    const QColor mixed = copy.pixelColor(0, 0);
    EXPECT_NEAR(mixed.alpha(), 128, 2);
    EXPECT_NEAR(mixed.green(), 200, 3);
    EXPECT_EQ(mixed.red(), 0);
}

TEST(SmoothCopyStop, AStoppedCopyGivesNothing) {
    const QImage img(2000, 2000, QImage::Format_RGB888);
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(smooth_copy(img, QSize(100, 100), stop).isNull());
    const std::atomic<bool> go{false};
    EXPECT_TRUE(smooth_copy(QImage(), QSize(100, 100), go).isNull());
    EXPECT_TRUE(smooth_copy(img, QSize(0, 100), go).isNull());
}

}  // namespace
}  // namespace orvane::viewer
