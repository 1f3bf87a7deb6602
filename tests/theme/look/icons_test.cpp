#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QSet>

#include "theme/icons.h"
#include "theme/palette.h"

namespace orvane::theme {
namespace {

const QStringList NAMES = {
    "prev",        "next",         "zoom-in", "zoom-out",  "fit",        "actual",
    "rotate-left", "rotate-right", "flip-h",  "flip-v",    "fullscreen", "exit-fullscreen",
    "info",        "trash",        "play",    "pause",     "slideshow",  "folder",
    "image",       "more",         "grid",    "copy",      "save",       "print",
    "settings",    "map",          "edit",    "wallpaper", "external",   "page-prev",
    "page-next",   "raw",          "sort",    "update",    "close",      "crop",
    "resize",      "histogram"};

// Counts the painted pixels of a pixmap and checks that each has the given colour.
int painted_pixels(const QPixmap& pm, const QColor& colour, int* off_colour) {
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    *off_colour = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() == 0) continue;
            ++painted;
            // Antialiased edges lose precision when unpremultiplied; judge the solid ones.
            if (c.alpha() >= 200 &&
                (std::abs(c.red() - colour.red()) > 4 || std::abs(c.green() - colour.green()) > 4 ||
                 std::abs(c.blue() - colour.blue()) > 4)) {
                ++*off_colour;
            }
        }
    }
    return painted;
}

TEST(Icons, EveryNamedDrawingRendersInItsColourAtEverySize) {
    EXPECT_EQ(icon_names(), NAMES);
    const QColor red(0xff, 0x00, 0x00);
    for (const QString& name : NAMES) {
        SCOPED_TRACE(name.toStdString());
        const QIcon i = icon(name, QStringLiteral("#ff0000"));
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled}) {
            EXPECT_EQ(i.availableSizes(mode),
                      (QList<QSize>{{16, 16}, {20, 20}, {24, 24}, {32, 32}, {48, 48}}));
        }
        int off = 0;
        const int painted = painted_pixels(i.pixmap(QSize(48, 48)), red, &off);
        EXPECT_GT(painted, 48 * 48 / 25);     // a drawing, not an empty square
        EXPECT_LT(painted, 48 * 48 * 3 / 4);  // outlines, not filled shapes
        EXPECT_EQ(off, 0);
    }
}

TEST(Icons, ModesUseTheRequestedCyanAndDisabledColours) {
    const QIcon i = icon(QStringLiteral("update"), QStringLiteral("#06101c"));
    const std::pair<QIcon::Mode, QColor> modes[] = {
        {QIcon::Normal, QColor(0x06, 0x10, 0x1c)},
        {QIcon::Active, QColor(QLatin1String(CYAN))},
        {QIcon::Disabled, QColor(0x4a, 0x5d, 0x78)},
    };
    for (const auto& [mode, colour] : modes) {
        for (int size : {16, 24, 48}) {
            int off = 0;
            EXPECT_GT(painted_pixels(i.pixmap(QSize(size, size), mode), colour, &off), 0);
            EXPECT_EQ(off, 0) << "mode " << mode << " size " << size;
        }
    }
    // The defaults: TEXT, and the same disabled grey.
    int off = 0;
    const QIcon d = icon(QStringLiteral("close"));
    EXPECT_GT(painted_pixels(d.pixmap(QSize(24, 24)), QColor(QLatin1String(TEXT)), &off), 0);
    EXPECT_EQ(off, 0);
    EXPECT_GT(
        painted_pixels(d.pixmap(QSize(24, 24), QIcon::Disabled), QColor(0x4a, 0x5d, 0x78), &off),
        0);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(icon_size(), QSize(20, 20));
}

TEST(Icons, FilledDotsTakeTheRequestedColour) {
    // The colon of "actual" is drawn with filled dots; its centre line must be the icon colour.
    const QImage img =
        icon(QStringLiteral("actual"), QStringLiteral("#00ff00")).pixmap(QSize(48, 48)).toImage();
    const QColor dot = img.pixelColor(23, 22);
    EXPECT_EQ(dot.alpha(), 255);
    EXPECT_EQ(dot.rgb() & 0xffffff, 0x00ff00u);
}

TEST(Icons, CacheReturnsTheSameIconAndEvictsTheLeastRecentlyUsed) {
    const QIcon first = icon(QStringLiteral("trash"));
    EXPECT_EQ(icon(QStringLiteral("trash")).cacheKey(), first.cacheKey());
    EXPECT_NE(icon(QStringLiteral("trash"), QStringLiteral("#ff0000")).cacheKey(),
              first.cacheKey());
    EXPECT_NE(icon(QStringLiteral("trash"), QString::fromLatin1(TEXT), QStringLiteral("#000000"))
                  .cacheKey(),
              first.cacheKey());

    const QIcon kept = icon(QStringLiteral("close"), QStringLiteral("#010101"));
    const QIcon dropped = icon(QStringLiteral("close"), QStringLiteral("#020202"));
    // 256 entries fit: fill the cache with new ones while touching `kept` now and then.
    for (int i = 0; i < 300; ++i) {
        icon(QStringLiteral("more"), QStringLiteral("#%1").arg(i + 0x100000, 6, 16));
        if (i % 50 == 0) {
            EXPECT_EQ(icon(QStringLiteral("close"), QStringLiteral("#010101")).cacheKey(),
                      kept.cacheKey());
        }
    }
    EXPECT_EQ(icon(QStringLiteral("close"), QStringLiteral("#010101")).cacheKey(), kept.cacheKey());
    EXPECT_NE(icon(QStringLiteral("close"), QStringLiteral("#020202")).cacheKey(),
              dropped.cacheKey());
}

TEST(Icons, UnknownNameGivesAnEmptyDrawing) {
    const QIcon i = icon(QStringLiteral("no-such-icon"));
    int off = 0;
    EXPECT_EQ(painted_pixels(i.pixmap(QSize(24, 24)), Qt::white, &off), 0);
}

}  // namespace
}  // namespace orvane::theme
