/*
 * Checks thumbnail(path, side) across the kinds of file it meets: plain rasters written on the fly
 * by marked_image, JPEG and RAW files with orientation, animations, drawings, PDF pages,
 * unreadable files and public samples, plus jpeg_shrink_factor. Pictures are compared by size and
 * by the red_quarter value from the shared test helpers. A null image is the answer when nothing
 * can be read. The last test calls thumbnail from several threads and expects the same sizes back.
 */
#include <gtest/gtest.h>

#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "decoders/decode.h"
#include "decoders/thumbnail.h"
#include "media_test_util.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::fixture;
using testing::red_quarter;

QString media(const char* name) {
    return fixture(QStringLiteral("media/") + QLatin1String(name));
}

// A blue image with a red top-left quarter, saved in the given format.
QString marked_image(const QTemporaryDir& dir, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(30, 60, 200));
    for (int y = 0; y < size.height() / 2; ++y)
        for (int x = 0; x < size.width() / 2; ++x) image.setPixelColor(x, y, QColor(220, 30, 30));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(JpegShrinkFactor, LargestThatKeepsTwiceTheThumbnailsSides) {
    struct Case {
        int width, height, size, factor;
    } cases[] = {
        {6000, 4000, 256, 8},  // 750 x 500 for a 256 x 171 thumbnail
        {4000, 6000, 256, 8}, {4096, 4096, 256, 8}, {4095, 4095, 256, 4}, {2048, 2048, 256, 4},
        {1000, 800, 256, 1},  // 500 x 400 would not keep twice 256 x 205
        {1200, 800, 192, 2},  {6000, 1000, 256, 8}, {200, 100, 256, 1},   {0, 0, 256, 1},
    };
    // The factor is the largest of 8, 4, 2 and 1 whose shrunk image still has at least twice the
    // thumbnail's sides. Traced: 4096 × 4096 at 256 needs 512, and 4096 / 8 = 512 just passes,
    // while 4095 / 8 falls short and drops to 4. 1200 × 800 at 192 needs 384 × 256: a factor of 2
    // gives 600 × 400, while 4 gives 300 × 200, too small. A zero size gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(jpeg_shrink_factor(c.width, c.height, c.size), c.factor)
            << c.width << "x" << c.height << " @" << c.size;
}

TEST(Thumbnail, RastersShrinkButNeverEnlarge) {
    QTemporaryDir dir;
    const QString small = marked_image(dir, QStringLiteral("small.png"), {100, 50});
    // 100 × 50 is under 256 on both sides, so it comes back at its own size rather than enlarged;
    // the cases below shrink by their longer side, 1000 to 256 and 3000 to 192.
    EXPECT_EQ(thumbnail(small, 256).size(), QSize(100, 50));

    const QString wide = marked_image(dir, QStringLiteral("wide.png"), {1000, 500});
    const QImage shrunk = thumbnail(wide, 256);
    EXPECT_EQ(shrunk.size(), QSize(256, 128));
    EXPECT_EQ(red_quarter(shrunk), 0);

    const QString jpeg = marked_image(dir, QStringLiteral("big.jpg"), {3000, 2000});
    const QImage from_jpeg = thumbnail(jpeg, 192);
    EXPECT_EQ(from_jpeg.size(), QSize(192, 128));
    EXPECT_EQ(red_quarter(from_jpeg), 0);
}

TEST(Thumbnail, JpegWithOrientationSixComesUpright) {
    const QImage image = thumbnail(media("orientation6.jpg"), 256);
    // Stored 300 x 200: shrunk to 256 x 171, then turned a quarter clockwise.
    EXPECT_EQ(image.size(), QSize(171, 256));
    EXPECT_EQ(red_quarter(image), 1);
}

TEST(Thumbnail, AnimatedGifGivesItsFirstFrame) {
    const QImage image = thumbnail(media("anim.gif"), 64);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 20));
    EXPECT_TRUE(testing::is_red(image, 20, 10));
}

TEST(Thumbnail, OrientedAnimationStaysUnturnedLikeTheFramesShown) {
    // Both stored 60 x 40 with orientation 6 and a red top-left quarter. The viewer plays an
    // animation's frames as stored, so its thumbnail (and the first-frame decode a thumbnail falls
    // back to) must not turn it; a still picture is turned everywhere.
    struct Case {
        const char* file;
        QSize size;
        int red;
    } cases[] = {
        {"turned_animation.webp", {60, 40}, 0},
        {"turned_still.webp", {40, 60}, 1},
    };
    DecodeOptions first_frame;
    first_frame.apply_icc = false;
    first_frame.first_frame = true;
    first_frame.max_side = 64;
    for (const Case& c : cases) {
        const QString path = media(c.file);
        const Decoded shown = decode(path, DecodeOptions());
        ASSERT_TRUE(shown.ok()) << c.file << ": " << shown.error.toStdString();
        // Only the animation is expected to report animated, which ties the unturned result to
        // being an animation rather than to the file format, since both files are WebP.
        EXPECT_EQ(shown.animated, c.red == 0) << c.file;
        const Decoded first = decode(path, first_frame);
        ASSERT_TRUE(first.ok()) << c.file << ": " << first.error.toStdString();
        // The same file reached three ways (the full viewer decode, the first-frame decode with
        // the options above, and thumbnail) must agree on both size and red_quarter.
        const QImage pictures[] = {shown.frames.first(), first.frames.first(), thumbnail(path, 64)};
        const char* names[] = {"viewer", "first frame", "thumbnail"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pictures[i].size(), c.size) << c.file << " " << names[i];
            EXPECT_EQ(red_quarter(pictures[i]), c.red) << c.file << " " << names[i];
        }
    }
}

TEST(Thumbnail, RawFilesUseTheEmbeddedJpeg) {
    const QImage landscape = thumbnail(media("landscape.dng"), 256);
    EXPECT_EQ(landscape.size(), QSize(256, 171));
    EXPECT_EQ(red_quarter(landscape), 0);

    const QImage portrait = thumbnail(media("portrait.dng"), 256);  // flip 6
    EXPECT_EQ(portrait.size(), QSize(171, 256));
    EXPECT_EQ(red_quarter(portrait), 1);

    // Here the turn comes from the preview's own EXIF orientation 3, a half turn, so the sides
    // stay 256 × 171 while red_quarter changes from the landscape file's 0 to 3.
    const QImage exif_turned = thumbnail(media("preview_exif_3.dng"), 256);
    EXPECT_EQ(exif_turned.size(), QSize(256, 171));
    EXPECT_EQ(red_quarter(exif_turned), 3);
}

TEST(Thumbnail, RawWithoutJpegPreviewFallsBackToDecode) {
    // Bitmap preview: the fast route gives up, decode develops the 96 x 64 sensor data and the
    // fallback scales it to the requested side.
    const QImage image = thumbnail(media("bitmap_preview.dng"), 192);
    EXPECT_EQ(image.size(), QSize(192, 128));
    EXPECT_EQ(red_quarter(image), -1);
}

TEST(Thumbnail, DrawingsAndPagesAreRenderedAtTheTargetSize) {
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("d.svg"));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
        "<rect width='50' height='25' fill='red'/></svg>");
    file.close();
    // Drawn straight at the target: 100 × 50 becomes 256 × 128 and the 50 × 25 rectangle still
    // covers the top-left quarter. The A4 page gives 595 × 256 / 842 ≈ 180.9, so 181.
    const QImage drawing = thumbnail(svg, 256);
    EXPECT_EQ(drawing.size(), QSize(256, 128));
    EXPECT_TRUE(testing::is_red(drawing, 10, 10));

    const QImage page = thumbnail(media("three_pages.pdf"), 256);
    EXPECT_EQ(page.size(), QSize(181, 256));
}

TEST(Thumbnail, UnreadableFilesGiveNothing) {
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("bad.svg"));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg");
    file.close();
    EXPECT_TRUE(thumbnail(svg, 256).isNull());
    EXPECT_TRUE(thumbnail(dir.filePath(QStringLiteral("missing.jpg")), 256).isNull());
    // A zero side yields a null image even for a file that thumbnails fine at 64 elsewhere.
    EXPECT_TRUE(thumbnail(media("anim.gif"), 0).isNull());
}

TEST(Thumbnail, PublicSamples) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir samples(testing::samples_dir());
    struct Case {
        const char* file;
        QSize size;
    } cases[] = {
        {"heic/IMG_3578.heic", {256, 192}},       // 4032 x 3024 with a 320 x 240 thumbnail
        {"heic/orientation6.heic", {256, 85}},    // turned by libheif itself
        {"jpg-orient/Portrait_6.jpg", {0, 256}},  // portrait once upright
        {"jpg-orient/Landscape_8.jpg", {256, 0}},
        {"jpg-icc/pil_sample_cmyk.jpg", {0, 0}},  // CMYK: any size, but a picture
        {"pef/jolstravatnet_K3II_truncated.pef", {0, 0}},
    };
    for (const Case& c : cases) {
        const QImage image = thumbnail(samples.filePath(QString::fromLatin1(c.file)), 256);
        ASSERT_FALSE(image.isNull()) << c.file;
        EXPECT_LE(std::max(image.width(), image.height()), 256) << c.file;
        // A zero in the expected size means that side is not checked; each sample must still be
        // non-null and fit within 256.
        if (c.size.width() > 0) {
            EXPECT_EQ(image.width(), c.size.width()) << c.file;
        }
        if (c.size.height() > 0) {
            EXPECT_EQ(image.height(), c.size.height()) << c.file;
        }
    }
}

TEST(Thumbnail, ManyThreadsAtOnce) {
    const QString files[] = {media("orientation6.jpg"), media("landscape.dng"),
                             media("three_pages.pdf"), media("anim.gif")};
    const QSize expected[] = {{171, 256}, {256, 171}, {181, 256}, {40, 20}};
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    // Eight threads over four rounds: round r sends thread t to file (t + r) % 4, so each thread
    // thumbnails every file once and threads t and t + 4 share a file each round. Failures are
    // counted per thread slot, so the threads share no counter.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                const int i = (t + round) % 4;
                if (thumbnail(files[i], 256).size() != expected[i]) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace orvane::decoders
