/*
 * Exercises editing image files in place. It checks lossless JPEG crops byte for byte against
 * jpegtran and the cases where that route is refused. It checks how save_cropped chooses between
 * lossless and re-encoded saving from a view rectangle, rotation and mirror flags, and it covers
 * save_resized, editing through a symbolic link, and the vips resampler. Each test copies its
 * fixture into a temporary directory and inspects the result with saving_support helpers. Checks
 * needing jpegtran or exiftool are skipped when the tool is absent. A refused save throws
 * SaveError and leaves the file's bytes as they were, with no temporary files.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "saving_support.h"
#include "support/test_paths.h"
#include "writers/atomic_replace.h"
#include "writers/in_place_edit.h"
#include "writers/jpeg_crop.h"
#include "writers/jpeg_turn.h"

using namespace orvane::viewer;
using namespace orvane::testing;
namespace decoders = orvane::decoders;

namespace {

QImage stored_pixels(const QString& path) {
    // Converts to RGB32 so pixel() returns plain QRgb values whatever format was decoded.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}
bool reddish(QRgb c) {
    // Thresholds loose enough for JPEG noise around the fixtures' coloured blocks.
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}
bool greenish(QRgb c) {
    return qGreen(c) > 130 && qRed(c) < 100 && qBlue(c) < 120;
}

TEST(LosslessCrop, SameBytesAsJpegtranForCropsAndTurnedCrops) {
    QTemporaryDir dir;
    const QString source = fixture("saving/aligned.jpg");  // 64 x 48, 4:2:0, every marker
    const QByteArray bytes = read_bytes(source);
    struct Case {
        Turn turn;
        const char* jpegtran_turn[2];
        QRect rect;
    };
    // The second case crops from the origin to 37 x 21, ending inside blocks at the right and
    // bottom. The turned cases pass the matching jpegtran flags before the crop.
    const Case cases[] = {
        {Turn::None, {}, {16, 16, 32, 16}},
        {Turn::None, {}, {0, 0, 37, 21}},  // partial blocks at the right and bottom
        {Turn::None, {}, {48, 32, 16, 16}},
        {Turn::Rot90, {"-rotate", "90"}, {16, 0, 29, 40}},
        {Turn::FlipH, {"-flip", "horizontal"}, {32, 16, 30, 30}},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath("jpegtran.jpg");
        QStringList args;
        if (c.jpegtran_turn[0]) args << c.jpegtran_turn[0] << c.jpegtran_turn[1];
        // -perfect makes jpegtran fail rather than trim blocks it cannot transform, and -copy all
        // keeps every extra marker, both of which the byte comparison relies on.
        args << "-perfect"
             << "-crop"
             << QStringLiteral("%1x%2+%3+%4")
                    .arg(c.rect.width())
                    .arg(c.rect.height())
                    .arg(c.rect.x())
                    .arg(c.rect.y())
             << "-copy"
             << "all"
             << "-outfile" << out << source;
        // A false result from run_tool is read as jpegtran missing, skipping the rest of the test.
        if (!run_tool("jpegtran", args)) GTEST_SKIP() << "jpegtran is not installed";
        const std::optional<QByteArray> ours =
            crop_jpeg_losslessly(bytes, c.turn, c.rect, c.turn != Turn::None);
        ASSERT_TRUE(ours) << int(c.turn);
        // Whole files are compared, so markers, tables and entropy-coded data must all match.
        EXPECT_TRUE(*ours == read_bytes(out))
            << int(c.turn) << " " << c.rect.x() << "," << c.rect.y();
    }
}

TEST(LosslessCrop, RefusedOffTheGridOutsideTheImageOrOnOtherData) {
    const QByteArray aligned = read_bytes(fixture("saving/aligned.jpg"));
    const QByteArray unaligned = read_bytes(fixture("saving/unaligned.jpg"));  // 61 x 45
    // x 8 is off the 16-pixel grid, width 65 runs past the 64-pixel image, and an empty rectangle
    // is refused outright.
    EXPECT_FALSE(crop_jpeg_losslessly(aligned, Turn::None, QRect(8, 0, 16, 16), false));
    EXPECT_FALSE(crop_jpeg_losslessly(aligned, Turn::None, QRect(0, 16, 65, 16), false));
    EXPECT_FALSE(crop_jpeg_losslessly(aligned, Turn::None, QRect(), false));
    // A quarter turn of 61 x 45 would have to trim the partial edge blocks.
    EXPECT_FALSE(crop_jpeg_losslessly(unaligned, Turn::Rot90, QRect(0, 0, 16, 16), false));
    // Without a turn the unaligned file is accepted when the rectangle starts on the grid and runs
    // to the partial edges: 16 + 45 = 61 and 16 + 29 = 45.
    EXPECT_TRUE(crop_jpeg_losslessly(unaligned, Turn::None, QRect(16, 16, 45, 29), false));
    // PNG data under a .jpg name is refused.
    EXPECT_FALSE(crop_jpeg_losslessly(read_bytes(fixture("saving/png_named.jpg")), Turn::None,
                                      QRect(0, 0, 16, 16), false));
    EXPECT_EQ(jpeg_geometry(unaligned).size, QSize(61, 45));
    EXPECT_EQ(jpeg_geometry(unaligned).mcu, QSize(16, 16));
    // This CMYK fixture uses 8 x 8 blocks, against 16 x 16 for the 4:2:0 ones.
    EXPECT_EQ(jpeg_geometry(read_bytes(fixture("saving/cmyk.jpg"))).mcu, QSize(8, 8));
}

class InPlaceCrop : public ::testing::Test {
  protected:
    // Each test gets its own temporary directory, removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(InPlaceCrop, OnTheGridTheJpegIsCroppedLosslesslyWithItsMetadata) {
    const QString path = copy_saving_fixture("aligned.jpg", dir.path());
    // After the rectangle come the view's rotation in degrees and its horizontal and vertical
    // mirror flags. 32 x 32 at the origin lies on blocks, so the lossless route is taken.
    EXPECT_EQ(save_cropped(path, QRect(0, 0, 32, 32), 0, false, false), SaveRoute::Lossless);
    const QImage image = stored_pixels(path);
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_TRUE(reddish(image.pixel(4, 4)));
    // The replace leaves no temporary file beside the result.
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
    // An empty exif_tag result is taken to mean exiftool is missing.
    if (!exif_tag(path, "Artist")) GTEST_SKIP() << "exiftool is not installed";
    EXPECT_EQ(exif_tag(path, "Artist"), "Teste");
    EXPECT_EQ(exif_tag(path, "XMP:Title"), "Praia");
    EXPECT_EQ(exif_tag(path, "Comment"), "nota de teste");
    EXPECT_EQ(exif_tag(path, "ProfileDescription"), "sRGB");
}

TEST_F(InPlaceCrop, TheRectangleIsWhatTheViewShows) {
    // orient6.jpg shows as 48 x 64 with the red block at the top-right. The view's top-right
    // 16 x 16 is the stored top-left block: cropped losslessly, the orientation kept.
    const QString six = copy_saving_fixture("orient6.jpg", dir.path());
    EXPECT_EQ(save_cropped(six, QRect(32, 0, 16, 16), 0, false, false), SaveRoute::Lossless);
    EXPECT_EQ(stored_pixels(six).size(), QSize(16, 16));
    EXPECT_TRUE(reddish(stored_pixels(six).pixel(8, 8)));
    EXPECT_EQ(jpeg_orientation(read_bytes(six)), 6);

    // Turned a quarter to the right in the view, aligned.jpg shows its red block at the
    // top-right too; the file then holds the turn, orientation 1.
    const QString turned = copy_saving_fixture("aligned.jpg", dir.path(), "turned.jpg");
    EXPECT_EQ(save_cropped(turned, QRect(16, 0, 32, 32), 90, false, false), SaveRoute::Lossless);
    EXPECT_EQ(stored_pixels(turned).size(), QSize(32, 32));
    EXPECT_TRUE(reddish(stored_pixels(turned).pixel(28, 4)));
    EXPECT_EQ(jpeg_orientation(read_bytes(turned)), 1);

    // Orientation 6 turned back a quarter in the view shows the stored data as it is: no
    // transform is needed, yet the file must no longer ask for its turn.
    const QString back = copy_saving_fixture("orient6.jpg", dir.path(), "back.jpg");
    EXPECT_EQ(save_cropped(back, QRect(0, 0, 16, 16), 270, false, false), SaveRoute::Lossless);
    EXPECT_TRUE(reddish(stored_pixels(back).pixel(8, 8)));
    EXPECT_EQ(jpeg_orientation(read_bytes(back)), 1);
}

TEST_F(InPlaceCrop, OffTheGridItIsEncodedAgainWithTheFilesSettings) {
    const QString path = copy_saving_fixture("unaligned.jpg", dir.path());
    const JpegSettings before = jpeg_settings(read_bytes(path));
    // The bottom-right 21 x 15 with the green block, mirrored in the view.
    EXPECT_EQ(save_cropped(path, QRect(0, 30, 21, 15), 0, true, false), SaveRoute::Reencoded);
    const QImage image = stored_pixels(path);
    EXPECT_EQ(image.size(), QSize(21, 15));
    EXPECT_TRUE(greenish(image.pixel(4, 10)));
    const JpegSettings after = jpeg_settings(read_bytes(path));
    // The re-encode keeps the quality and chroma subsampling read from the original.
    EXPECT_EQ(after.quality, before.quality);
    EXPECT_EQ(after.subsampled, before.subsampled);
    if (exif_tag(path, "Artist")) {
        EXPECT_EQ(exif_tag(path, "Artist"), "Teste");
    }
    // Without the lossless route an aligned crop gives the same picture.
    const QString aligned = copy_saving_fixture("aligned.jpg", dir.path());
    // A sixth argument of false turns the lossless route off, so even an aligned crop is
    // re-encoded.
    EXPECT_EQ(save_cropped(aligned, QRect(0, 0, 32, 32), 0, false, false, false),
              SaveRoute::Reencoded);
    EXPECT_TRUE(reddish(stored_pixels(aligned).pixel(4, 4)));
}

TEST_F(InPlaceCrop, OtherFormatsStayInTheirsAndBadRectanglesLeaveTheFileAlone) {
    const QString png = copy_saving_fixture("png_named.jpg", dir.path());
    // The PNG is cropped as a PNG despite its .jpg name, keeping its signature.
    EXPECT_EQ(save_cropped(png, QRect(5, 5, 10, 20), 0, false, false), SaveRoute::Reencoded);
    EXPECT_TRUE(read_bytes(png).startsWith("\x89PNG"));
    EXPECT_EQ(stored_pixels(png).size(), QSize(10, 20));

    const QString jpeg = copy_saving_fixture("unaligned.jpg", dir.path());
    const QByteArray before = read_bytes(jpeg);
    // An empty rectangle and one wholly outside the image both throw before the file changes: its
    // bytes match afterwards and no temporary file remains.
    EXPECT_THROW(save_cropped(jpeg, QRect(), 0, false, false), SaveError);
    EXPECT_THROW(save_cropped(jpeg, QRect(100, 100, 5, 5), 0, false, false), SaveError);
    EXPECT_EQ(read_bytes(jpeg), before);
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
}

TEST(InPlaceResize, TheFileTakesTheSizeAsShownAndKeepsProfileAndMetadata) {
    QTemporaryDir dir;
    const QString six = copy_saving_fixture("orient6.jpg", dir.path());  // shows 48 x 64
    // The size is in view terms. orient6 shows 48 x 64, so 24 x 32 halves it, and the file is
    // stored upright with orientation 1, putting the red block at the top-right of the stored
    // pixels.
    save_resized(six, QSize(24, 32), 0, false, false);
    EXPECT_EQ(stored_pixels(six).size(), QSize(24, 32));
    EXPECT_TRUE(reddish(stored_pixels(six).pixel(20, 3)));
    EXPECT_EQ(jpeg_orientation(read_bytes(six)), 1);
    // The ICC profile survives the re-encode.
    EXPECT_FALSE(jpeg_icc_profile(read_bytes(six)).isEmpty());
    if (exif_tag(six, "Artist")) {
        EXPECT_EQ(exif_tag(six, "Artist"), "Teste");
    }
    const QString png = copy_saving_fixture("png_named.jpg", dir.path());
    // With a rotation of 90 the stored size is still exactly the one asked for.
    save_resized(png, QSize(30, 40), 90, false, false);
    EXPECT_EQ(stored_pixels(png).size(), QSize(30, 40));
    // A zero side throws SaveError.
    EXPECT_THROW(save_resized(png, QSize(0, 10), 0, false, false), SaveError);
}

#ifndef _WIN32
// Each saving route must write through the link to its target instead of replacing the link with a
// regular file.
TEST(InPlaceEditThroughALink, TheLinkedFileChangesAndTheLinkStaysALink) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("fotos");
    struct Case {
        const char* edit;
        const char* name;
        std::function<void(const QString&)> save;
        QSize result;
    };
    const Case cases[] = {
        {"lossless crop", "aligned.jpg",
         [](const QString& p) { save_cropped(p, QRect(0, 0, 32, 32), 0, false, false); },
         QSize(32, 32)},
        {"crop encoded again", "unaligned.jpg",
         [](const QString& p) { save_cropped(p, QRect(1, 1, 30, 20), 0, false, false); },
         QSize(30, 20)},
        {"crop of a PNG", "png_named.jpg",
         [](const QString& p) { save_cropped(p, QRect(5, 5, 10, 20), 0, false, false); },
         QSize(10, 20)},
        {"resize", "aligned.jpg",
         [](const QString& p) { save_resized(p, QSize(32, 24), 0, false, false); }, QSize(32, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const QString real = copy_saving_fixture(c.name, dir.filePath("fotos"));
        const QString link = dir.filePath("atalho");
        // Removes the previous case's link so QFile::link can create a new one under the same
        // name.
        QFile::remove(link);
        // The target is relative to the link's own directory.
        ASSERT_TRUE(QFile::link("fotos/" + QString(c.name), link));
        c.save(link);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // symLinkTarget gives the absolute path, which must still be the copied fixture.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_EQ(stored_pixels(real).size(), c.result);
    }
    // Neither directory may keep a temporary file from any route.
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
    EXPECT_TRUE(temp_files(dir.filePath("fotos")).isEmpty());
}
#endif

TEST(Resample, ExactSizeAndAlphaWithoutDarkFringes) {
    // Sets up the codec library before any vips image is built.
    decoders::initialize_codec_library();
    // A red square on transparent black: premultiplied resampling keeps the edge red.
    const int n = 40;
    // 40 x 40 RGBA, all zero, so transparent black, with the square from 10 to 29 then set to
    // opaque red.
    std::vector<unsigned char> rgba(std::size_t(n * n * 4), 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) {
            unsigned char* p = &rgba[std::size_t((y * n + x) * 4)];
            p[0] = 255;
            p[3] = 255;
        }
    const vips::VImage image =
        decoders::vips_image_from_pixels(rgba.data(), rgba.size(), n, n, 4, VIPS_FORMAT_UCHAR);
    // An odd downscale, an upscale and a single pixel must all come out at exactly the asked size,
    // keeping four bands of unsigned char.
    for (const QSize size : {QSize(13, 7), QSize(80, 80), QSize(1, 1)}) {
        const vips::VImage out = resample(image, size);
        EXPECT_EQ(out.width(), size.width());
        EXPECT_EQ(out.height(), size.height());
        EXPECT_EQ(out.bands(), 4);
        EXPECT_EQ(out.format(), VIPS_FORMAT_UCHAR);
    }
    // Halving maps the square to about 5 to 15 in each direction.
    const vips::VImage half = resample(image, QSize(20, 20));
    // The edge pixel (5, 10) is partly covered: its colour stays red, only its alpha drops.
    const std::vector<double> edge = half.getpoint(5, 10);
    EXPECT_GT(edge[3], 20);
    EXPECT_GT(edge[0], 200) << "alpha " << edge[3];
}

}  // namespace
