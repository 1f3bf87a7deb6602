/*
 * Tests the resize arithmetic. It covers sizes derived from one side, a percentage or the long
 * side with the ratio kept, and the four presets on a landscape and a portrait photo. It also
 * covers how growth is limited when enlarging is off, and the file size estimate scaled by pixel
 * count.
 */
#include <gtest/gtest.h>

#include "writers/resize_plan.h"

using namespace orvane::viewer;

namespace {

TEST(ResizeSizes, LinkedSidesPercentAndLongSide) {
    const QSize photo(6000, 4000), portrait(3000, 4500);
    // 6000 x 4000 at width 1500 scales by a quarter, giving height 1000.
    EXPECT_EQ(size_for_width(photo, 1500), QSize(1500, 1000));
    EXPECT_EQ(size_for_width(photo, 1001), QSize(1001, 667));  // rounded, not cut
    EXPECT_EQ(size_for_height(photo, 1000), QSize(1500, 1000));
    // 4000 x 3 at width 100 would be 0.075 of a row, held at 1.
    EXPECT_EQ(size_for_width(QSize(4000, 3), 100), QSize(100, 1));  // never 0 pixels
    EXPECT_EQ(size_for_percent(photo, 50), QSize(3000, 2000));
    EXPECT_EQ(size_for_percent(photo, 12.5), QSize(750, 500));
    // Zero percent, like an empty source below, gives an empty size.
    EXPECT_TRUE(size_for_percent(photo, 0).isEmpty());
    EXPECT_EQ(size_for_long_side(photo, 1920), QSize(1920, 1280));
    EXPECT_EQ(size_for_long_side(portrait, 1920), QSize(1280, 1920));
    EXPECT_TRUE(size_for_width(QSize(), 100).isEmpty());
}

TEST(ResizeSizes, PresetsOnALandscapeAndAPortraitPhoto) {
    struct Case {
        QSize source;
        QSize expected[4];  // 50 %, 1920, 2048, 3840
    };
    // The 2048 preset gives 6000 x 4000 a height of 4000 × 2048 / 6000 = 1365.3, kept as 1365.
    // Portrait sources put the long-side value on the height.
    const Case cases[] = {
        {{6000, 4000}, {{3000, 2000}, {1920, 1280}, {2048, 1365}, {3840, 2560}}},
        {{3000, 4500}, {{1500, 2250}, {1280, 1920}, {1365, 2048}, {2560, 3840}}},
    };
    const auto presets = resize_presets();
    ASSERT_EQ(presets.size(), 4u);
    for (const Case& c : cases)
        for (std::size_t i = 0; i < presets.size(); ++i)
            EXPECT_EQ(size_for_preset(c.source, presets[i]), c.expected[i])
                << presets[i].label.toStdString();
}

TEST(ResizeSizes, NoSideGrowsUnlessEnlargingIsAsked) {
    const QSize small(1200, 800);
    struct Case {
        QSize target;
        bool enlarge, linked;
        QSize expected;
    };
    const Case cases[] = {
        {{1920, 1280}, false, true, {1200, 800}},  // linked: the image keeps its size
        {{1920, 1280}, true, true, {1920, 1280}}, {{600, 400}, false, true, {600, 400}},
        {{1500, 500}, false, false, {1200, 500}},  // unlinked: each side bounded by its own
        {{1500, 500}, true, false, {1500, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limit_enlarging(small, c.target, c.enlarge, c.linked), c.expected)
            << c.target.width() << "x" << c.target.height() << " " << c.enlarge << c.linked;
}

TEST(ResizeSizes, EstimatedFileSizeFollowsThePixelCount) {
    // The old size is scaled by the pixel ratio: 3000 x 2000 is a quarter of 6000 x 4000, so 8 000
    // 000 becomes 2 000 000. At 60 x 40 the ratio gives 5 bytes, raised to the 1024 floor, while
    // an original size of 0 stays 0.
    EXPECT_EQ(estimated_file_size(8'000'000, QSize(6000, 4000), QSize(3000, 2000)), 2'000'000);
    EXPECT_EQ(estimated_file_size(50'000, QSize(6000, 4000), QSize(60, 40)), 1024);  // the floor
    EXPECT_EQ(estimated_file_size(0, QSize(6000, 4000), QSize(60, 40)), 0);
}

}  // namespace
