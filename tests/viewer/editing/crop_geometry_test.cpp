/*
 * Tests the rectangle geometry between the view and the stored image. view_to_source and
 * source_to_view must agree with Qt's own turns for all eight Turn values, and rectangles are
 * clipped to the image. Crop ratios are fitted and offered, drag handles move sides within bounds,
 * and snapping puts rectangles on JPEG block grids. turned_by_qt is the pixel reference the pure
 * rectangle functions are measured against, on an image whose every pixel differs.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>

#include "writers/crop_geometry.h"

using namespace orvane::viewer;

namespace {

// The identity, both mirrors, both diagonal reflections and the three quarter turns, so each loop
// covers every Turn.
constexpr Turn ALL_TURNS[] = {Turn::None,       Turn::FlipH, Turn::FlipV,  Turn::Transpose,
                              Turn::Transverse, Turn::Rot90, Turn::Rot180, Turn::Rot270};

// The turn done by Qt's own transforms, as the canvas shows the image: quarter turns clockwise,
// then mirrors.
QImage turned_by_qt(const QImage& image, Turn turn) {
    // Positive degrees in QTransform turn clockwise on screen, since y grows downward.
    auto rotated = [&](int degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (turn) {
        case Turn::None:
            return image;
        case Turn::FlipH:
            return image.mirrored(true, false);
        case Turn::FlipV:
            return image.mirrored(false, true);
        case Turn::Transpose:
            // Transpose is a clockwise quarter turn followed by a horizontal mirror, and
            // Transverse is the same after three quarters. These orders fix which diagonal each
            // one reflects across.
            return rotated(90).mirrored(true, false);
        case Turn::Transverse:
            return rotated(270).mirrored(true, false);
        case Turn::Rot90:
            return rotated(90);
        case Turn::Rot180:
            return rotated(180);
        case Turn::Rot270:
            return rotated(270);
    }
    // Reached only for a value outside the listed enumerators, which then come back unturned.
    return image;
}

// 7 x 4 pixels, each of its own value.
QImage numbered_image() {
    // Red grows by 30 per column and green by 60 per row, so no two of the 28 pixels match, and a
    // wrong mapping cannot compare equal by chance.
    QImage image(7, 4, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 30, y * 60, 7));
    return image;
}

TEST(CropGeometry, TheViewsRectangleCutsTheSamePixelsFromTheSourceUnderEveryTurn) {
    const QImage source = numbered_image();
    const QRect rects[] = {{0, 0, 1, 1}, {1, 2, 2, 1}, {0, 1, 3, 2}, {2, 0, 2, 4}};
    for (Turn turn : ALL_TURNS) {
        const QImage view = turned_by_qt(source, turn);
        // Quarter turns and diagonal reflections swap the sides, and turned_size must report that
        // before any rectangle is compared.
        ASSERT_EQ(view.size(), turned_size(source.size(), turn));
        for (const QRect& shown : rects) {
            const QRect in_source = view_to_source(shown, source.size(), turn);
            // Cutting the source at in_source and then turning must give exactly the pixels cut
            // from the view. The next check maps back to the same rectangle, so the two functions
            // are inverses.
            EXPECT_EQ(turned_by_qt(source.copy(in_source), turn), view.copy(shown))
                << int(turn) << " " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                << shown.height();
            EXPECT_EQ(source_to_view(in_source, source.size(), turn), shown) << int(turn);
        }
    }
}

TEST(CropGeometry, ARectangleReachingPastTheImageIsClippedToIt) {
    // Rot90 shows 7 x 4 as 4 x 7. The rectangle clips to view columns 0 to 3 and rows 2 to 6. A
    // clockwise turn makes view rows into source columns, hence source x 2, width 5, over the full
    // height 4. A rectangle wholly outside gives an empty result.
    EXPECT_EQ(view_to_source(QRect(-5, 2, 20, 50), QSize(7, 4), Turn::Rot90), QRect(2, 0, 5, 4));
    EXPECT_TRUE(view_to_source(QRect(10, 10, 3, 3), QSize(7, 4), Turn::None).isEmpty());
}

TEST(CropRatios, FittingKeepsTheCentreAndStaysInside) {
    struct Case {
        QRect rect;
        CropRatio ratio;
        QRect expected;
    };
    // Worked: 100 x 80 at 16:9 keeps width 100 and takes height 56 (56.25 kept at 56), centred at
    // y (80 − 56) / 2 = 12. At 9:16 the height 80 gives width 45, placed at x 27. A default, free
    // ratio leaves the rectangle as it is.
    const Case cases[] = {
        {{0, 0, 100, 80}, {1, 1}, {10, 0, 80, 80}},
        {{0, 0, 100, 80}, {16, 9}, {0, 12, 100, 56}},
        {{0, 0, 100, 80}, {9, 16}, {27, 0, 45, 80}},
        {{5, 5, 100, 80}, {}, {5, 5, 100, 80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_ratio(c.rect, c.ratio), c.expected) << c.ratio.w << ":" << c.ratio.h;
}

TEST(CropRatios, ChoicesOfferTheImagesOwnRatioAndPortraitForms) {
    // 4000 x 3000 reduces to 4:3, offered second after the free choice, with its portrait form 3:4
    // third.
    const auto choices = crop_ratio_choices(QSize(4000, 3000));
    ASSERT_GE(choices.size(), 3u);
    EXPECT_TRUE(choices[0].ratio.free());
    EXPECT_EQ(choices[1].ratio, (CropRatio{4, 3}));
    EXPECT_EQ(choices[2].ratio, (CropRatio{3, 4}));
    // 3:2 and 16:9 must each appear exactly once in landscape and once in portrait form.
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{16, 9}}) {
        int landscape = 0, portrait = 0;
        for (const auto& c : choices) {
            landscape += c.ratio == CropRatio{w, h};
            portrait += c.ratio == CropRatio{h, w};
        }
        EXPECT_EQ(landscape, 1) << w << ":" << h;
        EXPECT_EQ(portrait, 1) << h << ":" << w;
    }
    // A square image has no second, turned form of its own ratio.
    const auto square = crop_ratio_choices(QSize(500, 500));
    EXPECT_EQ(square[1].ratio, (CropRatio{1, 1}));
    // For a square image the third entry is another choice, not the turned-original label.
    EXPECT_NE(square[2].label, QStringLiteral("Original girada"));
}

TEST(CropDrag, HandlesMoveTheirSidesInsideTheImageWithOrWithoutARatio) {
    // The start spans x 10 to 50 and y 10 to 40 inside 100 x 80.
    const QRect start(10, 10, 40, 30);
    const QSize bounds(100, 80);
    struct Case {
        CropHandle handle;
        QPoint delta;
        CropRatio ratio;
        QRect expected;
    };
    // Worked: Move by 100, 100 stops with the far corner on the image's, at 60 and 50. Left by 100
    // stops at x 49, a pixel from the right side at 50. At 1:1, BottomRight asked for 120 x 110
    // has 90 by 70 of room from 10, 10, so 70 x 70. TopLeft at 3:2 takes 50 x 33 above the fixed
    // bottom at 40, so y 7. Right at 16:9 gives 60 x 34 centred on y 25. Bottom at 1:1 asks 70,
    // but centred on x 30 the width stops at 60, which sets the height.
    const Case cases[] = {
        {CropHandle::BottomRight, {5, 7}, {}, {10, 10, 45, 37}},
        {CropHandle::TopLeft, {-20, -20}, {}, {0, 0, 50, 40}},  // stopped by the image's edges
        {CropHandle::Left, {100, 0}, {}, {49, 10, 1, 30}},      // never thinner than a pixel
        {CropHandle::Top, {0, 5}, {}, {10, 15, 40, 25}},
        {CropHandle::Move, {100, 100}, {}, {60, 50, 40, 30}},  // kept whole at the far corner
        {CropHandle::Move, {-3, 4}, {1, 1}, {7, 14, 40, 30}},
        {CropHandle::None, {9, 9}, {}, start},
        // With a ratio the larger side asked for wins, bounded by the room from the fixed corner.
        {CropHandle::BottomRight, {10, 0}, {1, 1}, {10, 10, 50, 50}},
        {CropHandle::BottomRight, {80, 80}, {1, 1}, {10, 10, 70, 70}},
        {CropHandle::TopLeft, {-10, -10}, {3, 2}, {0, 7, 50, 33}},
        // A side drag keeps the rectangle centred across it, within the image.
        {CropHandle::Right, {20, 0}, {16, 9}, {10, 8, 60, 34}},
        {CropHandle::Bottom, {0, 40}, {1, 1}, {0, 10, 60, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drag_crop(start, c.handle, c.delta, c.ratio, bounds), c.expected)
            << int(c.handle) << " " << c.delta.x() << "," << c.delta.y() << " " << c.ratio.w << ":"
            << c.ratio.h;
}

TEST(CropGrid, SnappingMovesTheTopLeftCornerOntoTheGridAndKeepsTheOther) {
    struct Case {
        QRect rect;
        QRect expected;
    };
    const Case cases[] = {
        {{17, 5, 30, 30}, {16, 0, 31, 35}},
        {{32, 16, 5, 5}, {32, 16, 5, 5}},
        {{15, 31, 1, 1}, {0, 16, 16, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snap_to_grid(c.rect, QSize(16, 16)), c.expected);
        // on_grid holds exactly when snapping would change nothing.
        EXPECT_EQ(on_grid(c.rect, QSize(16, 16)), c.rect == c.expected);
    }
    // The cell need not be square: y 16 lies on an 8 x 16 grid, y 8 does not.
    EXPECT_TRUE(on_grid(QRect(8, 16, 3, 3), QSize(8, 16)));
    EXPECT_FALSE(on_grid(QRect(8, 8, 3, 3), QSize(8, 16)));
}

TEST(CropGrid, TheViewsSnappedRectangleStartsOnTheFilesBlocksUnderEveryOrientationAndTurn) {
    // A 64 x 48 JPEG in 16-pixel blocks (4:2:0), shown under each EXIF orientation and view turn.
    const QSize stored(64, 48), mcu(16, 16);
    struct View {
        int orientation, rotation;
        bool flip_h, flip_v;
    };
    // Plain orientations, view turns and mirrors are mixed in several compositions, so the mapping
    // to stored blocks is checked through more than one stored corner.
    const View views[] = {{1, 0, false, false}, {6, 0, false, false},  {8, 0, false, false},
                          {3, 0, false, false}, {1, 90, false, false}, {1, 0, true, false},
                          {6, 90, true, false}, {5, 270, false, true}};
    const QRect rect(5, 7, 20, 19);
    for (const View& v : views) {
        // The snapping happens in view coordinates but must land the stored rectangle on 16-pixel
        // blocks, so the view rectangle may grow on whichever side maps to the stored top-left.
        const QRect snapped =
            snap_view_to_mcu(rect, stored, mcu, v.orientation, v.rotation, v.flip_h, v.flip_v);
        const JpegCropPlan plan =
            jpeg_crop_plan(snapped, stored, mcu, v.orientation, v.rotation, v.flip_h, v.flip_v);
        EXPECT_TRUE(on_grid(plan.rect, plan.cell)) << v.orientation << " " << v.rotation;
        EXPECT_TRUE(snapped.contains(rect)) << v.orientation << " " << v.rotation;
        // Containing the asked rectangle while growing by under one block per dimension means
        // snapping only widens to the nearest blocks.
        EXPECT_LT(snapped.width() - rect.width(), 16);
        EXPECT_LT(snapped.height() - rect.height(), 16);
        // An untouched view crops the stored data and keeps the file's orientation.
        if (v.rotation == 0 && !v.flip_h && !v.flip_v) {
            EXPECT_EQ(plan.transform, Turn::None);
        }
    }
}

}  // namespace
