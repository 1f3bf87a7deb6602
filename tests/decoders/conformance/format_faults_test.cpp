// Faults the public suites and real files showed, each on a small fixture of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QColor>
#include <QImage>

#include "decoders/decode.h"
#include "support/test_paths.h"

namespace orvane::testing {
namespace {

using decoders::decode;
using decoders::Decoded;

Decoded decode_fixture(const char* name) {
    return decode(fixture(QStringLiteral("conformance/") + QLatin1String(name)));
}

// Largest difference of the four channels, straight (not premultiplied).
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
}

std::string text(const QColor& c) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .toStdString();
}

TEST(JpegXl, PremultipliedAlphaIsShownStraight) {
    const Decoded record = decode_fixture("premultiplied.jxl");
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    const QColor got = record.frames.first().pixelColor(1, 1);
    EXPECT_LE(distance(got, QColor(200, 100, 50, 128)), 2) << text(got);
}

// The canvas is the logical screen: a first frame reaching past it is clipped, not a reason to
// widen it; and a frame restored to the background leaves its area clear.
TEST(Gif, CanvasIsTheScreenAndBackgroundIsClear) {
    const QColor clear(0, 0, 0, 0), red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    struct Probe {
        const char* file;
        int frame;
        QPoint at;
        QColor colour;
    };
    for (const Probe& p : {Probe{"frame_outside_screen.gif", 0, {1, 1}, clear},
                           Probe{"frame_outside_screen.gif", 0, {3, 0}, green},
                           Probe{"frame_outside_screen.gif", 1, {0, 1}, red},
                           Probe{"frame_outside_screen.gif", 1, {3, 1}, green},
                           Probe{"dispose_background.gif", 0, {3, 1}, red},
                           Probe{"dispose_background.gif", 1, {0, 0}, blue},
                           Probe{"dispose_background.gif", 1, {3, 1}, clear}}) {
        const Decoded record = decode_fixture(p.file);
        ASSERT_TRUE(record.ok()) << p.file << ": " << record.error.toStdString();
        ASSERT_EQ(record.frames.size(), 2) << p.file;
        const QImage& image = record.frames[p.frame];
        ASSERT_EQ(image.size(), QSize(4, 2)) << p.file;
        const QColor got = image.pixelColor(p.at);
        // Colour under full transparency does not count.
        const QColor shown = got.alpha() == 0 ? clear : got;
        EXPECT_LE(distance(shown, p.colour), 1)
            << p.file << " frame " << p.frame << " at " << p.at.x() << ", " << p.at.y() << ": "
            << text(got);
    }
}

// Black ink alone on the right half: shown dark through the file's CMYK profile, not dropped.
TEST(JpegXl, CmykShowsItsBlackInk) {
    const Decoded record = decode_fixture("cmyk.jxl");
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    const QColor paper = record.frames.first().pixelColor(0, 0);
    const QColor ink = record.frames.first().pixelColor(3, 1);
    EXPECT_GT(paper.lightness(), 200) << text(paper);
    EXPECT_LT(ink.lightness(), 80) << text(ink);
}

// The same Adobe RGB colour as a palette entry and as RGB samples shows the same in sRGB.
TEST(Png, PaletteWithProfileIsColourManagedAsRgbIs) {
    const Decoded palette = decode_fixture("palette_adobe8.png");
    const Decoded rgb = decode(fixture(QStringLiteral("core/adobe8.png")));
    ASSERT_TRUE(palette.ok()) << palette.error.toStdString();
    ASSERT_TRUE(rgb.ok()) << rgb.error.toStdString();
    const QColor managed = rgb.frames.first().pixelColor(0, 0);
    ASSERT_GT(distance(managed, QColor(40, 160, 90)), 10) << "the RGB fixture is not converted";
    const QColor got = palette.frames.first().pixelColor(0, 0);
    EXPECT_LE(distance(got, managed), 1) << text(got) << " instead of " << text(managed);
}

// A 16-colour planar PCX whose version byte (4) ImageMagick's format sniffing does not know.
TEST(Pcx, VersionFourPlanarPictureIsRead) {
    const Decoded record = decode_fixture("ega16_v4.pcx");
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    ASSERT_EQ(record.frames.first().size(), QSize(16, 2));
    EXPECT_EQ(record.frames.first().pixelColor(5, 0), QColor(170, 0, 170));
    EXPECT_EQ(record.frames.first().pixelColor(9, 0), QColor(85, 85, 255));
}

}  // namespace
}  // namespace orvane::testing
