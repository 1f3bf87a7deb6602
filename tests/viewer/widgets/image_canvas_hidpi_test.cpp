// The canvas on a screen with a device-pixel ratio of 2. The ratio is set before the test main
// creates the application.
#include <cmath>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>

#include "canvas_test_support.h"
#include "viewer/canvas/image_canvas.h"

namespace {

const bool scale_set = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

QImage noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = 0xff000000u | (rng() & 0xffffffu);
    }
    return img;
}

}  // namespace

namespace orvane::viewer {
namespace {

TEST(CanvasHighDensity, CopyIsMadeInDevicePixelsAndPaintedOneToOne) {
    ASSERT_TRUE(scale_set);
    ImageCanvas canvas;
    canvas.resize(1000, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    ASSERT_EQ(canvas.devicePixelRatioF(), 2.0);

    canvas.set_image(noise(4000, 3000));
    const double z = canvas.zoom();
    ASSERT_NEAR(z, 700.0 / 3000.0, 1e-9);
    ASSERT_TRUE(testing::settle_copy(canvas));
    ASSERT_FALSE(canvas.scaled_copy().isNull());
    const QImage copy = canvas.scaled_copy();
    EXPECT_EQ(copy.size(),
              QSize(int(std::nearbyint(4000 * z * 2)), int(std::nearbyint(3000 * z * 2))));
    EXPECT_EQ(copy.devicePixelRatio(), 2.0);

    // The painted device pixels are the copy's pixels, unresampled (at most a one-pixel shift).
    const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(2000, 1400));
    const QRectF r = canvas.image_rect_on_screen();
    const int left = int(std::floor(r.left() * 2));
    const int top = int(std::floor(r.top() * 2));
    bool matched = false;
    for (int dy = -1; dy <= 1 && !matched; ++dy) {
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
            bool all = true;
            for (int y = 600; y < 650 && all; ++y) {
                for (int x = 800; x < 850 && all; ++x) {
                    all = (shot.pixel(left + dx + x, top + dy + y) & 0xffffff) ==
                          (copy.pixel(x, y) & 0xffffff);
                }
            }
            matched = all;
        }
    }
    EXPECT_TRUE(matched) << "the copy is resampled on its way to the screen";

    // When a device pixel per image pixel is no reduction, no copy is made at all.
    canvas.zoom_to(0.6);
    ASSERT_TRUE(testing::settle_copy(canvas));
    EXPECT_TRUE(canvas.scaled_copy().isNull());
}

}  // namespace
}  // namespace orvane::viewer
