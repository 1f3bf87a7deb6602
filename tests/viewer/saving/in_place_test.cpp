/*
 * Checks the in-place writers directly, without a window: save_turned on JPEGs aligned and
 * unaligned to the block grid, with EXIF orientation, CMYK, symbolic links, a misnamed file and
 * every other in-place format. Each test copies a saving fixture into its own temporary folder and
 * saves it. It then reads the stored pixels and compares their size, where a red or green corner
 * landed and the route returned. When exiftool or identify are present, it also checks tags and
 * colour space. Lossless means the compressed data was turned; Reencoded means the image was
 * decoded and written again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "decoders/format_registry.h"
#include "saving_support.h"
#include "support/test_paths.h"
#include "writers/atomic_replace.h"
#include "writers/image_writer.h"
#include "writers/in_place_save.h"
#include "writers/jpeg_turn.h"

using namespace orvane::viewer;
using namespace orvane::testing;
namespace decoders = orvane::decoders;

namespace {

// True for a strongly red pixel: red above 150 with green and blue under 100.
bool reddish(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}
// True for a strongly green pixel: green above 130 with red under 100 and blue under 120.
bool greenish(QRgb c) {
    return qGreen(c) > 130 && qRed(c) < 100 && qBlue(c) < 120;
}

// The stored pixels, without applying any EXIF orientation.
QImage stored_pixels(const QString& path) {
    QImage image(path);
    return image.convertToFormat(QImage::Format_RGB32);
}

class InPlaceSave : public ::testing::Test {
  protected:
    QTemporaryDir dir;
};

TEST_F(InPlaceSave, AlignedJpegTurnsWithoutLossAndKeepsEveryMarker) {
    const QString path = copy_saving_fixture("aligned.jpg", dir.path());
    EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Lossless);
    EXPECT_EQ(stored_pixels(path).size(), QSize(48, 64));
    EXPECT_TRUE(reddish(stored_pixels(path).pixel(40, 4)));  // top-left went to the top-right
    // identify_size is empty without the tool, and the fallback then lets the check pass.
    EXPECT_EQ(identify_size(path).value_or(QSize(48, 64)), QSize(48, 64));
    // exif_tag gives nothing without exiftool, so the tag checks are skipped.
    if (!exif_tag(path, "Artist")) GTEST_SKIP() << "exiftool is not installed";
    EXPECT_EQ(exif_tag(path, "Artist"), "Teste");
    EXPECT_EQ(exif_tag(path, "XMP:Title"), "Praia");
    EXPECT_EQ(exif_tag(path, "Comment"), "nota de teste");
    EXPECT_EQ(exif_tag(path, "ProfileDescription"), "sRGB");
    // Orientation 1 after the turn: the stored pixels themselves are now upright.
    EXPECT_EQ(exif_tag(path, "Orientation"), "1");
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
}

TEST_F(InPlaceSave, OrientationSixTurnedRightBecomesAHalfTurnWithOrientationOne) {
    // Aligned: the compressed data turns. Unaligned: decoded and encoded again. Both end the same.
    const QString aligned = copy_saving_fixture("orient6.jpg", dir.path());
    const QString unaligned = copy_saving_fixture("unaligned.jpg", dir.path(), "u6.jpg");
    {
        // The unaligned copy is given orientation 6 so both files start with the same orientation.
        QByteArray bytes = read_bytes(unaligned);
        ASSERT_TRUE(set_jpeg_orientation(bytes, 6));
        QFile file(unaligned);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    EXPECT_EQ(save_turned(aligned, 90, false, false), SaveRoute::Lossless);
    EXPECT_EQ(save_turned(unaligned, 90, false, false), SaveRoute::Reencoded);
    const QImage a = stored_pixels(aligned), u = stored_pixels(unaligned);
    EXPECT_EQ(a.size(), QSize(64, 48));
    // The unaligned fixture is stored as 61 x 45, and a half turn keeps that size, just as the
    // aligned one stays 64 x 48.
    EXPECT_EQ(u.size(), QSize(61, 45));
    EXPECT_TRUE(reddish(a.pixel(60, 44)));  // the red corner went to the bottom-right
    EXPECT_TRUE(greenish(u.pixel(4, 4)));   // the green corner came to the top-left
    EXPECT_EQ(jpeg_orientation(read_bytes(aligned)), 1);
    EXPECT_EQ(jpeg_orientation(read_bytes(unaligned)), 1);
}

TEST_F(InPlaceSave, ReencodedJpegKeepsItsTablesSubsamplingLayoutAndMetadata) {
    const QString rgb = copy_saving_fixture("unaligned.jpg", dir.path());
    const QString cmyk = copy_saving_fixture("cmyk.jpg", dir.path());
    const JpegSettings before = jpeg_settings(read_bytes(rgb));
    EXPECT_EQ(save_turned(rgb, 90, false, false), SaveRoute::Reencoded);
    // The CMYK file is turned the other way, and it must come out without subsampling and still
    // CMYK.
    EXPECT_EQ(save_turned(cmyk, 270, true, false), SaveRoute::Reencoded);
    const JpegSettings after = jpeg_settings(read_bytes(rgb));
    EXPECT_EQ(after.quality, before.quality);
    EXPECT_EQ(after.subsampled, before.subsampled);
    EXPECT_FALSE(jpeg_settings(read_bytes(cmyk)).subsampled);
    EXPECT_EQ(stored_pixels(rgb).size(), QSize(45, 61));
    // identify gives nothing when the tool is absent, and the colour space check is then skipped.
    const auto space = run_tool("identify", {"-format", "%[colorspace] %w %h", cmyk});
    if (space) {
        EXPECT_EQ(*space, "CMYK 45 61");
    }
    if (exif_tag(rgb, "Artist")) {
        EXPECT_EQ(exif_tag(rgb, "Artist"), "Teste");
    }
}

#ifndef _WIN32
TEST_F(InPlaceSave, ASaveThroughALinkTurnsTheLinkedFileAndKeepsTheLink) {
    // Both routes: the JPEG turned in its compressed form and a PNG encoded again.
    QDir(dir.path()).mkdir("fotos");
    for (const char* name : {"aligned.jpg", "png_named.jpg"}) {
        SCOPED_TRACE(name);
        const QString real = copy_saving_fixture(name, dir.filePath("fotos"));
        const QString link = dir.filePath(QString("atalho-") + name);
        // The link is relative, so symLinkTarget resolves it to the real file's absolute path.
        ASSERT_TRUE(QFile::link("fotos/" + QString(name), link));
        const QSize before = stored_pixels(real).size();
        save_turned(link, 90, false, false);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        // transposed swaps width and height, as a quarter turn does.
        EXPECT_EQ(stored_pixels(real).size(), before.transposed());
    }
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
    EXPECT_TRUE(temp_files(dir.filePath("fotos")).isEmpty());
}
#endif

TEST_F(InPlaceSave, TheFormatComesFromTheContentNotTheName) {
    const QString path = copy_saving_fixture("png_named.jpg", dir.path());
    EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
    // The PNG signature: the content stayed PNG despite the .jpg name.
    EXPECT_TRUE(read_bytes(path).startsWith("\x89PNG"));
    EXPECT_EQ(stored_pixels(path).size(), QSize(30, 40));
}

TEST_F(InPlaceSave, EveryOtherInPlaceFormatIsWrittenBackInItsOwnFormat) {
    decoders::initialize_codec_library();
    const QImage source = stored_pixels(orvane::testing::fixture("saving/aligned.jpg"));
    // Copying width × 3 bytes per row drops any padding Qt keeps at the end of a scanline, giving
    // the packed buffer new_from_memory is told about.
    const Pixels pixels = [&] {
        const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
        Pixels p{rgb.width(), rgb.height(), 3, {}};
        for (int y = 0; y < rgb.height(); ++y)
            p.data.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        return p;
    }();
    // new_from_memory reads from pixels' buffer, which stays in scope for the whole test.
    const vips::VImage image = vips::VImage::new_from_memory(
        const_cast<char*>(pixels.data.constData()), size_t(pixels.data.size()), pixels.width,
        pixels.height, 3, VIPS_FORMAT_UCHAR);
    struct Case {
        const char* ext;
        const char* format;
    };
    const Case cases[] = {{"png", "PNG"}, {"webp", "WEBP"}, {"tif", "TIFF"},
                          {"bmp", "BMP"}, {"qoi", "QOI"},   {"tga", "TGA"},
                          {"jxl", "JXL"}, {"avif", "AVIF"}, {"heic", "HEIF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString path = dir.filePath(QString("photo.") + c.ext);
        // Each file is first written in its own format, then turned in place.
        write_image(image, c.format, {}, path);
        EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
        const auto reread = decoders::CodecImage::open(path, c.ext);
        // The format read back must still be the one written, and the stored 64 x 48 becomes 48 x
        // 64.
        EXPECT_TRUE(reread.format_id().startsWith(c.format)) << reread.format_id().toStdString();
        EXPECT_EQ(QSize(reread.width(), reread.height()), QSize(48, 64));
        const decoders::Decoded shown = decoders::decode(path, {});
        ASSERT_TRUE(shown.ok()) << shown.error.toStdString();
        EXPECT_EQ(shown.frames[0].size(), QSize(48, 64));
        EXPECT_TRUE(reddish(shown.frames[0].pixel(40, 4)));
    }
    EXPECT_TRUE(temp_files(dir.path()).isEmpty());
}

}  // namespace
