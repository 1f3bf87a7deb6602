#include <gtest/gtest.h>

#include <QImage>

#include "theme/logo.h"

namespace orvane::theme {
namespace {

TEST(Logo, RendersTheDrawingOnATransparentSquareAtAnySize) {
    for (int size : {26, 72, 104, 512}) {
        SCOPED_TRACE(size);
        const QImage img = app_icon_image(size);
        ASSERT_EQ(img.size(), QSize(size, size));
        EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
        // Outside the 96-unit corner radius.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(size - 1, size - 1)), 0);
        if (size < 100) continue;  // too coarse to sample single layers
        const auto at = [&](double ux, double uy) {
            return img.pixelColor(int(ux * size / 512), int(uy * size / 512));
        };
        EXPECT_EQ(at(20, 256).rgb() & 0xffffff, 0x08111fu);   // outer square
        EXPECT_EQ(at(75, 256).rgb() & 0xffffff, 0x0f1d33u);   // inner square
        EXPECT_EQ(at(186, 206).rgb() & 0xffffff, 0x2bd9feu);  // sun
        EXPECT_EQ(at(300, 170).rgb() & 0xffffff, 0x13294au);  // sky of the frame
        const QColor hill = at(260, 350);                     // gradient: blue-violet
        EXPECT_GT(hill.blue(), 200);
        EXPECT_GT(hill.red(), 0x2b);
        EXPECT_LT(hill.red(), 0x8b);
    }
    // The small size is the large drawing scaled down.
    const QImage big =
        app_icon_image(104).scaled(26, 26, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage small = app_icon_image(26);
    double diff = 0;
    for (int y = 0; y < 26; ++y) {
        for (int x = 0; x < 26; ++x) {
            const QColor a = big.pixelColor(x, y), b = small.pixelColor(x, y);
            diff += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha());
        }
    }
    EXPECT_LT(diff / (26 * 26 * 4), 12.0);
    EXPECT_EQ(app_icon_image(0).size(), QSize(1, 1));
}

TEST(Logo, ApplicationIconHoldsSevenSizes) {
    const QIcon i = app_icon();
    EXPECT_EQ(
        i.availableSizes(),
        (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
}

}  // namespace
}  // namespace orvane::theme
