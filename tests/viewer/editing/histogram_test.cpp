/*
 * Checks compute_histogram. On tiny images it checks per-channel and luma bins, the pixel count,
 * and the shadow and highlight clip fractions. It also checks that fully transparent pixels are
 * left out, that premultiplied and greyscale formats are read, that an empty image gives zero, and
 * that a large image is sampled evenly under a pixel cap.
 */
#include <gtest/gtest.h>

#include <numeric>

#include <QImage>

#include "writers/histogram.h"

using namespace orvane::viewer;

namespace {

std::uint64_t sum(const Histogram::Bins& bins) {
    // Starts from a 64-bit zero so the total is summed in that width, not in int.
    return std::accumulate(bins.begin(), bins.end(), std::uint64_t(0));
}

TEST(Histogram, ChannelsLuminanceAndClippingOfSmallImages) {
    struct Case {
        const char* name;
        QRgb left, right;  // the two halves of an 8 x 4 image
        int red_level, luma_level;
        double shadow, highlight;
    };
    // Pure red sits at 255 in the red bins but at 54 in luma. It also counts as both shadow and
    // highlight clipped, so a pixel with one channel at 0 and another at 255 counts on both sides.
    // Mid grey clips neither.
    const Case cases[] = {
        {"black", qRgb(0, 0, 0), qRgb(0, 0, 0), 0, 0, 1.0, 0.0},
        {"white", qRgb(255, 255, 255), qRgb(255, 255, 255), 255, 255, 0.0, 1.0},
        {"half black, half white", qRgb(0, 0, 0), qRgb(255, 255, 255), 0, 0, 0.5, 0.5},
        {"pure red", qRgb(255, 0, 0), qRgb(255, 0, 0), 255, 54, 1.0, 1.0},
        {"mid grey", qRgb(128, 128, 128), qRgb(128, 128, 128), 128, 128, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        QImage image(8, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) image.setPixel(x, y, x < 4 ? c.left : c.right);
        const Histogram h = compute_histogram(image);
        EXPECT_EQ(h.pixels, 32u) << c.name;
        EXPECT_EQ(sum(h.red), 32u) << c.name;
        EXPECT_EQ(sum(h.luma), 32u) << c.name;
        EXPECT_GE(h.red[std::size_t(c.red_level)], 16u) << c.name;
        EXPECT_GE(h.luma[std::size_t(c.luma_level)], 16u) << c.name;
        EXPECT_DOUBLE_EQ(h.shadow_clip(), c.shadow) << c.name;
        EXPECT_DOUBLE_EQ(h.highlight_clip(), c.highlight) << c.name;
    }
}

TEST(Histogram, TransparentPixelsAreLeftOutAndOtherFormatsAreRead) {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only this pixel has any alpha. Stored premultiplied at half alpha, its red is about 100, so
    // a red peak within 2 of 200 shows the colour is read unpremultiplied.
    image.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
    const Histogram h = compute_histogram(image);
    EXPECT_EQ(h.pixels, 1u);
    EXPECT_NEAR(int(std::max_element(h.red.begin(), h.red.end()) - h.red.begin()), 200, 2);

    QImage grey(3, 3, QImage::Format_Grayscale8);
    grey.fill(77);
    const Histogram g = compute_histogram(grey);
    // A grey value lands in every channel, shown here for luma and blue.
    EXPECT_EQ(g.luma[77], 9u);
    EXPECT_EQ(g.blue[77], 9u);
    // A null image gives zero pixels rather than failing.
    EXPECT_EQ(compute_histogram(QImage()).pixels, 0u);
}

TEST(Histogram, ALargeImageIsSampledEvenly) {
    // Dark left three quarters, bright right quarter: the sample keeps the proportion.
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(qRgb(20, 20, 20));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + 3000, line + 4000, qRgb(240, 240, 240));
    }
    // 12 million pixels under a cap of 1 million: the sample stays within the cap and above half
    // of it.
    const Histogram h = compute_histogram(image, 1'000'000);
    EXPECT_LE(h.pixels, 1'000'000u);
    EXPECT_GE(h.pixels, 500'000u);
    // The bright quarter keeps its share within one percent. With only two levels present, every
    // sample falls in bin 20 or 240.
    EXPECT_NEAR(double(h.luma[240]) / double(h.pixels), 0.25, 0.01);
    EXPECT_EQ(h.luma[20] + h.luma[240], h.pixels);
}

}  // namespace
