#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include "canvas_test_support.h"
#include "theme/palette.h"
#include "viewer/canvas/image_canvas.h"

namespace orvane::viewer {
namespace {

using testing::send_wheel;
using testing::solid_image;

constexpr double EPS = 1e-9;

// The widget size used by most cases; tests do not show it unless they need input events.
class Canvas : public ::testing::Test {
  protected:
    void SetUp() override { canvas.resize(1000, 700); }

    void show() {
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        ASSERT_EQ(canvas.size(), QSize(1000, 700));
    }

    // Pan bounds of the current view, as the clamp computes them.
    void expect_pan_within_bounds() const {
        const bool swap = canvas.rotation() % 180 != 0;
        const QImage& img = canvas.image();
        const double w = img.isNull() ? 1 : (swap ? img.height() : img.width());
        const double h = img.isNull() ? 1 : (swap ? img.width() : img.height());
        const double mx = std::max(0.0, (w * canvas.zoom() - canvas.width()) / 2);
        const double my = std::max(0.0, (h * canvas.zoom() - canvas.height()) / 2);
        EXPECT_LE(std::abs(canvas.pan().x()), mx + EPS);
        EXPECT_LE(std::abs(canvas.pan().y()), my + EPS);
    }

    ImageCanvas canvas;
};

struct FitCase {
    QSize image;
    bool upscale;
    int rotation;
    double expected;
};

TEST_F(Canvas, FitZoomFollowsImageWidgetRotationAndUpscaleSetting) {
    const FitCase cases[] = {
        {{4000, 3000}, false, 0, 700.0 / 3000.0},   // the 0.2333... of a large photo
        {{400, 300}, false, 0, 1.0},                // small images stay at 100 %
        {{400, 300}, true, 0, 700.0 / 300.0},       // unless they may be magnified
        {{10, 10}, true, 0, 70.0},                  // automatic fitting is not bounded by 32
        {{3000, 2000}, false, 90, 700.0 / 3000.0},  // rotated outline 2000 x 3000
        {{3000, 2000}, false, 270, 700.0 / 3000.0},
        {{3000, 2000}, false, 180, 1000.0 / 3000.0},
        {{200000, 10}, false, 0, 0.01},  // never below the minimum
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.image.width() << "x" << c.image.height() << " rot "
                                          << c.rotation << " upscale " << c.upscale);
        canvas.upscale_small = c.upscale;
        canvas.set_image(solid_image(c.image.width(), c.image.height()));
        canvas.rotate(c.rotation);
        EXPECT_TRUE(canvas.fit_mode());
        EXPECT_NEAR(canvas.fit_zoom(), c.expected, EPS);
        EXPECT_NEAR(canvas.zoom(), c.expected, EPS);
        EXPECT_EQ(canvas.pan(), QPointF(0, 0));
    }
}

TEST_F(Canvas, FitZoomWithoutImageIsOne) {
    EXPECT_EQ(canvas.fit_zoom(), 1.0);
    canvas.set_image(QImage());
    EXPECT_EQ(canvas.zoom(), 1.0);
}

struct StepCase {
    double start;  // < 0: start from the fitted 4000 x 3000 image
    int direction;
    double expected;
};

TEST_F(Canvas, ZoomStepWalksTheStepTableWithTolerance) {
    const StepCase cases[] = {
        {-1, +1, 0.25},      {-1, -1, 0.167},    {32.0, +1, 32.0},   {0.02, -1, 0.01},
        {0.01, -1, 0.01},    {0.333, +1, 0.5},   {0.5, -1, 0.333},   {1.0, +1, 1.25},
        {1.0, -1, 0.75},     {25.0, +1, 32.0},   {0.01, +1, 0.02},   {0.0201, -1, 0.02},
        {0.02001, -1, 0.01}, {0.9995, +1, 1.25}, {0.9995, -1, 0.75},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.start << " direction " << c.direction);
        canvas.set_image(solid_image(4000, 3000));
        if (c.start > 0) canvas.zoom_to(c.start);
        canvas.zoom_step(c.direction);
        EXPECT_NEAR(canvas.zoom(), c.expected, EPS);
        EXPECT_FALSE(canvas.fit_mode());
    }
}

TEST_F(Canvas, ExplicitZoomIsClampedWhileAutomaticFitIsNot) {
    canvas.upscale_small = true;
    canvas.set_image(solid_image(10, 10));
    EXPECT_NEAR(canvas.zoom(), 70.0, EPS);
    canvas.zoom_step(+1);  // a step "in" from above the range is a decrease to the maximum
    EXPECT_NEAR(canvas.zoom(), MAX_ZOOM, EPS);
    canvas.zoom_step(-1);
    EXPECT_NEAR(canvas.zoom(), 25.0, EPS);
    canvas.zoom_fit();  // the menu's fit goes through the clamped path
    EXPECT_TRUE(canvas.fit_mode());
    EXPECT_NEAR(canvas.zoom(), MAX_ZOOM, EPS);
    canvas.zoom_by(1000.0);
    EXPECT_NEAR(canvas.zoom(), MAX_ZOOM, EPS);
    canvas.zoom_by(1e-9);
    EXPECT_NEAR(canvas.zoom(), MIN_ZOOM, EPS);
    canvas.zoom_by(-3.0);  // a pinch past zero must not leave the range
    EXPECT_NEAR(canvas.zoom(), MIN_ZOOM, EPS);
    canvas.zoom_by(std::nan(""));
    EXPECT_NEAR(canvas.zoom(), MIN_ZOOM, EPS);
}

TEST_F(Canvas, ZoomFillCoversTheWidgetAndActualIsOneToOne) {
    canvas.zoom_fill();  // without an image: nothing
    EXPECT_TRUE(canvas.fit_mode());
    canvas.set_image(solid_image(4000, 3000));
    canvas.zoom_fill();
    EXPECT_NEAR(canvas.zoom(), 0.25, EPS);
    EXPECT_FALSE(canvas.fit_mode());
    const QRectF r = canvas.image_rect_on_screen();
    EXPECT_NEAR(r.width(), 1000, 1e-6);
    EXPECT_GT(r.height(), 700);
    canvas.rotate(90);
    canvas.zoom_fill();
    EXPECT_NEAR(canvas.zoom(), 1000.0 / 3000.0, EPS);
    canvas.zoom_actual();
    EXPECT_EQ(canvas.zoom(), 1.0);
    EXPECT_FALSE(canvas.fit_mode());
}

TEST_F(Canvas, SetImageKeepsOrResetsTheViewByItsRules) {
    canvas.set_image(solid_image(4000, 3000));
    canvas.zoom_to(1.0);
    canvas.zoom_by(1.0, QPointF(0, 0));
    canvas.rotate(90);
    canvas.flip(true);
    canvas.zoom_by(2.0, QPointF(100, 100));
    const double zoom = canvas.zoom();
    const QPointF pan = canvas.pan();
    ASSERT_NE(pan, QPointF(0, 0));

    // Next frame of an animation: everything kept.
    canvas.set_image(solid_image(4000, 3000, QImage::Format_RGB32, Qt::blue), false);
    EXPECT_EQ(canvas.zoom(), zoom);
    EXPECT_EQ(canvas.pan(), pan);
    EXPECT_EQ(canvas.rotation(), 90);
    EXPECT_EQ(canvas.flips(), std::make_pair(true, false));
    EXPECT_FALSE(canvas.fit_mode());

    // Another page of another size: transform kept, view fitted and centred.
    canvas.set_image(solid_image(3000, 2000), false);
    EXPECT_EQ(canvas.rotation(), 90);
    EXPECT_EQ(canvas.flips(), std::make_pair(true, false));
    EXPECT_TRUE(canvas.fit_mode());
    EXPECT_EQ(canvas.pan(), QPointF(0, 0));
    EXPECT_NEAR(canvas.zoom(), 700.0 / 3000.0, EPS);

    // A new image with reset: transform cleared.
    canvas.set_image(solid_image(3000, 2000));
    EXPECT_EQ(canvas.rotation(), 0);
    EXPECT_FALSE(canvas.has_transform());
    EXPECT_NEAR(canvas.zoom(), 1000.0 / 3000.0, EPS);

    // The message goes away with a new image.
    canvas.set_message(QStringLiteral("Falhou"));
    canvas.set_image(solid_image(10, 10));
    EXPECT_TRUE(canvas.message().isEmpty());
}

TEST_F(Canvas, ZoomChangedIsEmittedForEveryKindOfZoomChange) {
    QSignalSpy spy(&canvas, &ImageCanvas::zoomChanged);
    canvas.set_image(solid_image(3000, 2000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_NEAR(spy.takeLast().at(0).toDouble(), 1000.0 / 3000.0, EPS);
    canvas.rotate(90);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_NEAR(spy.takeLast().at(0).toDouble(), 700.0 / 3000.0, EPS);
    canvas.zoom_step(+1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_NEAR(spy.takeLast().at(0).toDouble(), 0.25, EPS);
    canvas.flip(false);  // mirroring is not a zoom change
    EXPECT_EQ(spy.count(), 0);
    canvas.rotate(-90);
    EXPECT_EQ(canvas.rotation(), 0);
    canvas.rotate(-90);
    EXPECT_EQ(canvas.rotation(), 270);
}

TEST_F(Canvas, ResizeRefitsOnlyInFitModeAndAlwaysClampsThePan) {
    canvas.set_image(solid_image(4000, 3000));
    QSignalSpy spy(&canvas, &ImageCanvas::zoomChanged);
    show();
    canvas.resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_NEAR(canvas.zoom(), 0.2, EPS);
    EXPECT_GE(spy.count(), 1);

    canvas.zoom_to(0.5);
    canvas.zoom_by(1.0, QPointF(0, 0));
    canvas.zoom_by(1.2, QPointF(0, 0));  // pushes the pan towards a corner
    canvas.resize(1600, 1200);
    QCoreApplication::processEvents();
    EXPECT_NEAR(canvas.zoom(), 0.6, EPS);
    expect_pan_within_bounds();
}

TEST_F(Canvas, PanStaysWithinItsBoundsThroughAnyOperationSequence) {
    show();  // a hidden widget gets its resize events only when shown
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> op(0, 8);
    std::uniform_real_distribution<double> x(0, 1000), y(0, 700);
    for (int i = 0; i < 400; ++i) {
        switch (op(rng)) {
            case 0:
                canvas.set_image(solid_image(1 + int(x(rng)) * 4, 1 + int(y(rng)) * 4), false);
                break;
            case 1:
                canvas.zoom_step(+1, QPointF(x(rng), y(rng)));
                break;
            case 2:
                canvas.zoom_step(-1, QPointF(x(rng), y(rng)));
                break;
            case 3:
                canvas.zoom_by(1.0 + (x(rng) - 500) / 600, QPointF(x(rng), y(rng)));
                break;
            case 4:
                canvas.rotate(90);
                break;
            case 5:
                canvas.zoom_actual(QPointF(x(rng), y(rng)));
                break;
            case 6:
                canvas.zoom_fill();
                break;
            case 7:
                canvas.resize(200 + int(x(rng)), 150 + int(y(rng)));
                QCoreApplication::processEvents();
                break;
            case 8:
                canvas.zoom_fit();
                break;
        }
        expect_pan_within_bounds();
        if (HasFailure()) break;
    }
}

TEST_F(Canvas, WheelZoomKeepsTheImagePointUnderTheCursor) {
    show();
    canvas.set_image(solid_image(4000, 3000));
    canvas.zoom_to(0.5);
    // Drag the image so that its top-left corner meets the widget's top-left corner.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier,
                      QPoint(1, 1));  // (0, 0) means the centre to QTest
    QTest::mouseMove(&canvas, QPoint(999, 699));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(999, 699));
    ASSERT_EQ(canvas.pan(), QPointF(500, 400));
    ASSERT_EQ(canvas.image_rect_on_screen().topLeft(), QPointF(0, 0));

    const QPoint cursor(40, 30);
    const QPointF image_point(80, 60);  // under the cursor at zoom 0.5
    send_wheel(canvas, cursor, QPoint(0, 120));
    EXPECT_NEAR(canvas.zoom(), 0.5 * std::pow(1.0015, 120), 1e-12);
    const QPointF shown = testing::screen_of(canvas, image_point);
    EXPECT_NEAR(shown.x(), cursor.x(), 1e-6);
    EXPECT_NEAR(shown.y(), cursor.y(), 1e-6);

    send_wheel(canvas, cursor, QPoint(0, -120));
    EXPECT_NEAR(canvas.zoom(), 0.5, 1e-12);

    // At the corner of a fitted image the clamp pulls the image back over the widget.
    canvas.zoom_fit();
    const QRectF fitted = canvas.image_rect_on_screen();
    send_wheel(canvas, fitted.topLeft().toPoint(), QPoint(0, 120));
    const QRectF after = canvas.image_rect_on_screen();
    EXPECT_GT(after.width(), canvas.width());
    EXPECT_LE(after.left(), 0.0 + 1e-6);
    EXPECT_GE(after.right(), canvas.width() - 1e-6);
}

TEST_F(Canvas, WheelNavigatesWhenSetToChangeImages) {
    show();
    QSignalSpy nav(&canvas, &ImageCanvas::navigate);
    send_wheel(canvas, QPoint(10, 10), QPoint(0, 120));  // no image: nothing
    EXPECT_EQ(nav.count(), 0);

    canvas.set_image(solid_image(4000, 3000));
    canvas.wheel_zooms = false;
    const double zoom = canvas.zoom();
    send_wheel(canvas, QPoint(500, 350), QPoint(0, 120));  // turned away: previous
    ASSERT_EQ(nav.count(), 1);
    EXPECT_EQ(nav.takeFirst().at(0).toInt(), -1);
    send_wheel(canvas, QPoint(500, 350), QPoint(0, -120));
    ASSERT_EQ(nav.count(), 1);
    EXPECT_EQ(nav.takeFirst().at(0).toInt(), +1);
    EXPECT_EQ(canvas.zoom(), zoom);

    // Touchpad deltas add up to one notch; the rest after an emission is discarded.
    for (int i = 0; i < 2; ++i) send_wheel(canvas, QPoint(500, 350), QPoint(0, -50));
    EXPECT_EQ(nav.count(), 0);
    send_wheel(canvas, QPoint(500, 350), QPoint(0, -50));
    ASSERT_EQ(nav.count(), 1);
    EXPECT_EQ(nav.takeFirst().at(0).toInt(), +1);
    send_wheel(canvas, QPoint(500, 350), QPoint(0, -100));
    EXPECT_EQ(nav.count(), 0);
    // Horizontal wheels count when there is no vertical delta.
    send_wheel(canvas, QPoint(500, 350), QPoint(60, 0));
    EXPECT_EQ(nav.count(), 0);  // -100 + 60
    send_wheel(canvas, QPoint(500, 350), QPoint(-100, 0));
    EXPECT_EQ(nav.count(), 1);

    // Control still zooms.
    send_wheel(canvas, QPoint(500, 350), QPoint(0, 120), Qt::ControlModifier);
    EXPECT_NEAR(canvas.zoom(), zoom * std::pow(1.0015, 120), 1e-12);
    EXPECT_EQ(nav.count(), 1);
}

TEST_F(Canvas, DragPansOnlyWhenTheImageIsLargerThanTheWidget) {
    show();
    canvas.set_image(solid_image(400, 300));
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(500, 350));
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(&canvas, QPoint(600, 400));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(600, 400));
    EXPECT_EQ(canvas.pan(), QPointF(0, 0));
    EXPECT_TRUE(canvas.fit_mode());
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);

    canvas.set_image(solid_image(4000, 3000));
    canvas.zoom_actual();
    QTest::mouseMove(&canvas, QPoint(500, 350));
    EXPECT_EQ(canvas.cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(500, 350));
    EXPECT_EQ(canvas.cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(&canvas, QPoint(450, 330));
    EXPECT_EQ(canvas.pan(), QPointF(-50, -20));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(450, 330));
    EXPECT_EQ(canvas.cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(&canvas, QPoint(300, 300));  // no longer dragging
    EXPECT_EQ(canvas.pan(), QPointF(-50, -20));
}

TEST_F(Canvas, MouseButtonsAndClicksReachTheirSignals) {
    show();
    QSignalSpy nav(&canvas, &ImageCanvas::navigate);
    QSignalSpy dbl(&canvas, &ImageCanvas::doubleClicked);
    QSignalSpy ctx(&canvas, &ImageCanvas::contextRequested);
    QTest::mouseClick(&canvas, Qt::BackButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(&canvas, Qt::ForwardButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(nav.count(), 2);
    EXPECT_EQ(nav.at(0).at(0).toInt(), -1);
    EXPECT_EQ(nav.at(1).at(0).toInt(), +1);
    QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(dbl.count(), 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(7, 8), QPoint(107, 208));
    QApplication::sendEvent(&canvas, &menu);
    ASSERT_EQ(ctx.count(), 1);
    EXPECT_EQ(ctx.at(0).at(0).toPoint(), QPoint(107, 208));

    // Middle button: 100 % at the cursor from fit mode, back to fit otherwise.
    canvas.set_image(solid_image(4000, 3000));
    QTest::mouseClick(&canvas, Qt::MiddleButton, Qt::NoModifier, QPoint(500, 350));
    EXPECT_EQ(canvas.zoom(), 1.0);
    EXPECT_FALSE(canvas.fit_mode());
    QTest::mouseClick(&canvas, Qt::MiddleButton, Qt::NoModifier, QPoint(500, 350));
    EXPECT_TRUE(canvas.fit_mode());
    EXPECT_NEAR(canvas.zoom(), 700.0 / 3000.0, EPS);
}

TEST_F(Canvas, PinchGestureZoomsAtItsPosition) {
    show();
    canvas.set_image(solid_image(4000, 3000));
    canvas.zoom_to(1.0);
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              QPointF(500, 350), QPointF(500, 350),
                              canvas.mapToGlobal(QPointF(500, 350)), 0.25, QPointF(), 0);
    EXPECT_TRUE(QApplication::sendEvent(&canvas, &pinch));
    EXPECT_NEAR(canvas.zoom(), 1.25, EPS);
    EXPECT_EQ(canvas.pan(), QPointF(0, 0));
}

// Colours of the two checkerboard squares.
const QColor DARK_SQUARE(0xc9, 0xce, 0xd6);
const QColor LIGHT_SQUARE(0xee, 0xf0, 0xf3);

QColor pixel(const QImage& img, int x, int y) {
    return img.pixelColor(x, y);
}

TEST_F(Canvas, CheckerboardOnlyBehindTransparentImagesAndFixedToTheWidget) {
    QImage transparent(200, 100, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    canvas.set_image(transparent);
    canvas.background = QStringLiteral("preto");
    QImage shot = canvas.grab().toImage();
    EXPECT_EQ(pixel(shot, 10, 10), QColor(Qt::black));
    const QRect inside = canvas.image_rect_on_screen().toRect();
    ASSERT_EQ(inside, QRect(400, 300, 200, 100));
    // The squares follow the widget's 16-pixel grid, not the image's corner.
    EXPECT_EQ(pixel(shot, 402, 322), LIGHT_SQUARE);  // 400 and 320 are multiples of 16
    EXPECT_EQ(pixel(shot, 410, 322), DARK_SQUARE);
    EXPECT_EQ(pixel(shot, 410, 330), LIGHT_SQUARE);
    EXPECT_EQ(pixel(shot, 402, 302), DARK_SQUARE);
    EXPECT_EQ(pixel(shot, 399, 350), QColor(Qt::black));
    EXPECT_EQ(pixel(shot, 600, 350), QColor(Qt::black));

    canvas.checker_alpha = false;
    shot = canvas.grab().toImage();
    EXPECT_EQ(pixel(shot, 402, 322), QColor(Qt::black));

    canvas.checker_alpha = true;
    canvas.set_image(solid_image(200, 100, QImage::Format_RGB32, Qt::black));
    canvas.background = QStringLiteral("branco");
    shot = canvas.grab().toImage();
    EXPECT_EQ(pixel(shot, 10, 10), QColor(0xf4, 0xf6, 0xf9));
    EXPECT_EQ(pixel(shot, 402, 322), QColor(Qt::black));  // opaque image: no checkerboard

    canvas.set_image(transparent);
    canvas.background = QStringLiteral("xadrez");
    shot = canvas.grab().toImage();
    EXPECT_EQ(pixel(shot, 0, 0), LIGHT_SQUARE);
    EXPECT_EQ(pixel(shot, 8, 0), DARK_SQUARE);
    EXPECT_EQ(pixel(shot, 8, 8), LIGHT_SQUARE);
    EXPECT_EQ(pixel(shot, 410, 322), DARK_SQUARE);
}

TEST_F(Canvas, BackgroundsAndTheEmptyCanvas) {
    const std::pair<const char*, QColor> cases[] = {
        {"escuro", QColor(0x07, 0x11, 0x1f)}, {"preto", QColor(0, 0, 0)},
        {"cinza", QColor(0x3a, 0x3f, 0x47)},  {"branco", QColor(0xf4, 0xf6, 0xf9)},
        {"roxo", QColor(0x07, 0x11, 0x1f)},   {"", QColor(0x07, 0x11, 0x1f)},
    };
    for (const auto& [key, colour] : cases) {
        SCOPED_TRACE(key);
        canvas.background = QString::fromLatin1(key);
        const QImage shot = canvas.grab().toImage();
        // No image and no message: only the background.
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 7) {
                ASSERT_EQ(pixel(shot, x, y), colour) << x << "," << y;
            }
        }
    }
    canvas.background = QStringLiteral("preto");
    canvas.set_message(QStringLiteral("Não foi possível abrir a imagem"));
    const QImage shot = canvas.grab().toImage();
    int muted_like = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (pixel(shot, x, y) != QColor(Qt::black)) {
                ++muted_like;
                ASSERT_TRUE(x >= 40 && x < 960 && y >= 40 && y < 660);
            }
        }
    }
    EXPECT_GT(muted_like, 50);
}

// Samples the centre of every shown pixel of a tiny image and compares with transformed_image:
// what is saved (rotate, then mirror) must be what the screen shows.
TEST_F(Canvas, ScreenAndTransformedImageAgreeForEveryRotationAndMirror) {
    QImage img(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff};
    for (int i = 0; i < 6; ++i) img.setPixel(i % 3, i / 3, 0xff000000 | colours[i]);
    canvas.upscale_small = true;
    for (int rot : {0, 90, 180, 270}) {
        for (int flips = 0; flips < 4; ++flips) {
            SCOPED_TRACE(::testing::Message() << "rotation " << rot << " flips " << flips);
            canvas.set_image(img);
            canvas.rotate(rot);
            if (flips & 1) canvas.flip(true);
            if (flips & 2) canvas.flip(false);
            const QImage expected = canvas.transformed_image();
            ASSERT_EQ(expected.size(), rot % 180 ? QSize(2, 3) : QSize(3, 2));
            const QRectF r = canvas.image_rect_on_screen();
            const QImage shot = canvas.grab().toImage();
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    const int sx = int(r.left() + (x + 0.5) * r.width() / expected.width());
                    const int sy = int(r.top() + (y + 0.5) * r.height() / expected.height());
                    EXPECT_EQ(shot.pixel(sx, sy) & 0xffffff, expected.pixel(x, y) & 0xffffff)
                        << "cell " << x << "," << y;
                }
            }
        }
    }
    // Clockwise quarter turn, then a left-right mirror, spelled out once.
    canvas.set_image(img);
    canvas.rotate(90);
    canvas.flip(true);
    const QImage t = canvas.transformed_image();
    // Rows R G B / Y C M turn into Y R / C G / M B, mirrored into R Y / G C / B M.
    EXPECT_EQ(t.pixel(0, 0) & 0xffffff, 0xff0000u);
    EXPECT_EQ(t.pixel(1, 0) & 0xffffff, 0xffff00u);
    EXPECT_EQ(t.pixel(0, 2) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(t.pixel(1, 2) & 0xffffff, 0xff00ffu);
    // Exact colours: a quarter turn and a mirror move whole pixels.
    EXPECT_EQ(t.pixel(1, 1) & 0xffffff, 0x00ffffu);
    canvas.reset_transform();
    EXPECT_FALSE(canvas.has_transform());
    EXPECT_EQ(canvas.transformed_image().cacheKey(), canvas.image().cacheKey());
    canvas.clear();
    EXPECT_TRUE(canvas.transformed_image().isNull());
    EXPECT_TRUE(canvas.image_rect_on_screen().isEmpty());
    EXPECT_FALSE(canvas.can_pan());
}

TEST_F(Canvas, DownScaledCopyIsBuiltAtTheDisplaySizeAndDroppedByChanges) {
    show();
    ASSERT_EQ(canvas.devicePixelRatioF(), 1.0);
    canvas.set_image(solid_image(4001, 3001));
    EXPECT_TRUE(canvas.scaled_copy().isNull());
    ASSERT_TRUE(testing::settle_copy(canvas));
    ASSERT_FALSE(canvas.scaled_copy().isNull());
    const double z = canvas.zoom();
    EXPECT_EQ(canvas.scaled_copy().size(),
              QSize(int(std::nearbyint(4001 * z)), int(std::nearbyint(3001 * z))));

    canvas.flip(true);  // mirroring keeps it
    EXPECT_FALSE(canvas.scaled_copy().isNull());
    canvas.zoom_to(z);  // the same zoom keeps it
    EXPECT_FALSE(canvas.scaled_copy().isNull());
    canvas.zoom_step(+1);
    EXPECT_TRUE(canvas.scaled_copy().isNull());
    ASSERT_TRUE(testing::settle_copy(canvas));
    ASSERT_FALSE(canvas.scaled_copy().isNull());
    EXPECT_EQ(canvas.scaled_copy().width(), 1000);  // 4001 * 0.25 = 1000.25
    canvas.rotate(90);
    EXPECT_TRUE(canvas.scaled_copy().isNull());
    ASSERT_TRUE(testing::settle_copy(canvas));
    ASSERT_FALSE(canvas.scaled_copy().isNull());
    canvas.clear();
    EXPECT_TRUE(canvas.scaled_copy().isNull());

    // At 100 % and above there is never a copy.
    canvas.set_image(solid_image(4000, 3000));
    canvas.zoom_actual();
    ASSERT_TRUE(testing::settle_copy(canvas));
    EXPECT_TRUE(canvas.scaled_copy().isNull());
}

TEST_F(Canvas, ACopyOfAnImageNoLongerShownIsNeverUsed) {
    show();
    // A large image whose copy is still being made when the next one, of the same size,
    // replaces it: every copy that reaches the canvas is of the image on display.
    QSignalSpy ready(&canvas, &ImageCanvas::scaledCopyReady);
    canvas.set_image(solid_image(8000, 6000, QImage::Format_RGB888, QColor(220, 0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.copy_pending(); }, 2000));
    QTest::qWait(120);  // past the scheduling delay: the copy of the red image is on its way
    canvas.set_image(solid_image(8000, 6000, QImage::Format_RGB888, QColor(0, 0, 220)));
    const QObject guard;
    QObject::connect(&canvas, &ImageCanvas::scaledCopyReady, &guard,
                     [&] { EXPECT_EQ(canvas.scaled_copy().pixelColor(5, 5), QColor(0, 0, 220)); });
    ASSERT_TRUE(testing::settle_copy(canvas));
    ASSERT_FALSE(canvas.scaled_copy().isNull());
    EXPECT_EQ(canvas.scaled_copy().pixelColor(5, 5), QColor(0, 0, 220));
    EXPECT_NEAR(canvas.scaled_copy().width(), 8000 * canvas.zoom(), 1.0);
    // Nothing is painted from a copy while the view is being zoomed: the copy made at the old
    // zoom is dropped at once, and the next one is made for the new zoom.
    const int before = int(ready.size());
    canvas.zoom_step(+1);
    EXPECT_TRUE(canvas.scaled_copy().isNull());
    ASSERT_TRUE(testing::settle_copy(canvas));
    EXPECT_EQ(int(ready.size()), before + 1);
    EXPECT_NEAR(canvas.scaled_copy().width(), 8000 * canvas.zoom(), 1.0);
}

TEST(CanvasRounding, CopySizesRoundHalfToEven) {
    ImageCanvas canvas;
    canvas.resize(1000, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // 10 x 0.25 = 2.5 and 14 x 0.25 = 3.5: half to even gives 2 and 4.
    canvas.set_image(solid_image(10, 14));
    canvas.zoom_to(0.25);
    ASSERT_TRUE(testing::settle_copy(canvas));
    ASSERT_FALSE(canvas.scaled_copy().isNull());
    EXPECT_EQ(canvas.scaled_copy().size(), QSize(2, 4));
}

}  // namespace
}  // namespace orvane::viewer
