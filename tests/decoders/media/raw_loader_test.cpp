/*
 * Tests decode on DNG and other RAW fixtures. By default a large, usable embedded preview is
 * shown; DecodeOptions::raw_full develops the sensor data instead, and small, bitmap or broken
 * previews fall back to development. red_quarter finds the red marker in the preview fixtures, so
 * the expected quarter shows which rotation was applied. Further cases cover the preview Exiv2
 * finds when LibRaw cannot open the file, the format name taken from the extension, max_side
 * scaling, and public samples that must give a picture or the generic error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "decoders/decode.h"
#include "media_test_util.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::fixture;
using testing::info_value;
using testing::red_quarter;

// Decodes a fixture from the media folder, optionally asking for the sensor data to be developed.
Decoded decode_fixture(const char* name, bool raw_full = false) {
    DecodeOptions options;
    options.raw_full = raw_full;
    return decode(fixture(QStringLiteral("media/") + QLatin1String(name)), options);
}

// The record reports the 1200 × 800 preview as the image size, while the "Sensor" row keeps the 96
// × 64 sensor size; the marker stays top-left, so no rotation was applied.
TEST(RawLoader, LargeEmbeddedPreviewIsShown) {
    const Decoded record = decode_fixture("landscape.dng");
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_TRUE(record.raw_preview);
    EXPECT_EQ(record.format_name, "RAW (DNG)");
    EXPECT_EQ(QSize(record.width, record.height), QSize(1200, 800));
    EXPECT_EQ(record.frames.first().size(), QSize(1200, 800));
    EXPECT_EQ(red_quarter(record.frames.first()), 0);
    ASSERT_GE(record.info.size(), 2u);
    EXPECT_EQ(record.info[0].title, "Arquivo");
    EXPECT_EQ(record.info[1].title, "Imagem");
    EXPECT_EQ(info_value(record, "Imagem", "Sensor"), QString::fromUtf8("96 × 64 px"));
    EXPECT_EQ(info_value(record, "Imagem", "Formato"), "RAW (DNG)");
    EXPECT_NE(info_value(record, "Imagem", "RAW"), "<absent>");
    // The camera rows come with the preview (LibRaw hands it over with the RAW's EXIF).
    EXPECT_EQ(info_value(record, "Câmera", "Câmera"), "Orvane Test Camera");
    EXPECT_EQ(info_value(record, "Câmera", "Exposição"), "1/250 s");
    EXPECT_EQ(info_value(record, "Câmera", "Abertura"), "f/2.8");
    EXPECT_EQ(info_value(record, "Detalhes", "Data da foto"), "29/02/2024 18:45:00");
}

// Developing yields the 96 × 64 sensor image with no "RAW" row, and the camera rows are still
// filled from the file's EXIF.
TEST(RawLoader, RawFullDevelopsTheSensorData) {
    const Decoded record = decode_fixture("landscape.dng", true);
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_FALSE(record.raw_preview);
    EXPECT_EQ(record.frames.first().size(), QSize(96, 64));
    EXPECT_EQ(info_value(record, "Imagem", "RAW"), "<absent>");
    EXPECT_EQ(info_value(record, "Imagem", "Sensor"), QString::fromUtf8("96 × 64 px"));
    EXPECT_EQ(red_quarter(record.frames.first()), -1);  // sensor data, not the marked preview
    EXPECT_EQ(info_value(record, "Câmera", "Câmera"), "Orvane Test Camera");
}

// A clockwise quarter turn swaps 1200 × 800 to 800 × 1200 and moves the top-left marker to the
// top-right, quarter 1. The developed image turns as well, 96 × 64 becoming 64 × 96, while the
// "Sensor" row keeps the unturned size.
TEST(RawLoader, PortraitIsShownUpright) {
    // Orientation 6 in the RAW file, none in the preview: the preview is turned clockwise.
    const Decoded preview = decode_fixture("portrait.dng");
    ASSERT_TRUE(preview.ok());
    EXPECT_TRUE(preview.raw_preview);
    EXPECT_EQ(preview.frames.first().size(), QSize(800, 1200));
    EXPECT_EQ(red_quarter(preview.frames.first()), 1);

    const Decoded developed = decode_fixture("portrait.dng", true);
    ASSERT_TRUE(developed.ok());
    EXPECT_EQ(developed.frames.first().size(), QSize(64, 96));
    EXPECT_EQ(info_value(developed, "Imagem", "Sensor"), QString::fromUtf8("96 × 64 px"));
}

// A half turn keeps 1200 × 800 and moves the top-left marker to the bottom-right, quarter 3.
TEST(RawLoader, PreviewOrientationWinsOverTheRawFlip) {
    // The RAW says 6, the preview's own EXIF says 3: only the half turn applies.
    const Decoded record = decode_fixture("preview_exif_3.dng");
    ASSERT_TRUE(record.ok());
    EXPECT_TRUE(record.raw_preview);
    EXPECT_EQ(record.frames.first().size(), QSize(1200, 800));
    EXPECT_EQ(red_quarter(record.frames.first()), 3);
}

TEST(RawLoader, SmallBitmapOrBrokenPreviewsAreDeveloped) {
    // cut_preview.dng: LibRaw gives up on the preview mid-read and its handle is spent.
    for (const char* name :
         {"small_preview.dng", "bitmap_preview.dng", "broken_preview.dng", "cut_preview.dng"}) {
        // Each of these files must still decode to the 96 × 64 developed image, including the one
        // whose preview read leaves LibRaw's handle unusable.
        const Decoded record = decode_fixture(name);
        ASSERT_TRUE(record.ok()) << name << ": " << record.error.toStdString();
        EXPECT_FALSE(record.raw_preview) << name;
        EXPECT_EQ(record.frames.first().size(), QSize(96, 64)) << name;
        EXPECT_EQ(record.format_name, "RAW (DNG)") << name;
    }
}

// LibRaw cannot open the file at all; the preview its metadata points to is shown.
TEST(RawLoader, UnknownCameraShowsThePreviewExiv2Finds) {
    const Decoded record = decode_fixture("no_sensor.nef");
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_TRUE(record.raw_preview);
    EXPECT_EQ(record.format_name, "RAW (NEF)");
    EXPECT_EQ(record.frames.first().size(), QSize(1200, 800));
    EXPECT_EQ(red_quarter(record.frames.first()), 0);
    EXPECT_EQ(info_value(record, "Câmera", "Câmera"), "Orvane Future Camera");
}

// A DNG copied under a .NEF name is labelled "RAW (NEF)", because the label follows the extension;
// max_side 300 scales the 1200 × 800 preview to 300 × 200, and width and height report the scaled
// size.
TEST(RawLoader, FormatNameFollowsTheExtensionAndMaxSideApplies) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0001.NEF"));
    ASSERT_TRUE(testing::copy_file(fixture(QStringLiteral("media/landscape.dng")), path));
    DecodeOptions options;
    options.max_side = 300;
    const Decoded record = decode(path, options);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.format_name, "RAW (NEF)");
    EXPECT_EQ(record.frames.first().size(), QSize(300, 200));
    EXPECT_EQ(QSize(record.width, record.height), QSize(300, 200));
}

// Public samples: one DNG without a preview is developed, and a ".raw" file is labelled "RAW
// (RAW)" from its extension.
TEST(RawLoader, PublicSamples) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir samples(testing::samples_dir());
    {
        // Developed: no embedded preview at all.
        const Decoded record = decode(samples.filePath(QStringLiteral("dng/colorchart.dng")));
        ASSERT_TRUE(record.ok()) << record.error.toStdString();
        EXPECT_FALSE(record.raw_preview);
        EXPECT_EQ(record.format_name, "RAW (DNG)");
        EXPECT_GT(record.width, 800);
        EXPECT_NE(info_value(record, "Imagem", "Sensor"), "<absent>");
        EXPECT_NE(info_value(record, "Câmera", "Câmera"), "<absent>");
    }
    {
        const Decoded record = decode(
            samples.filePath(QStringLiteral("raw-kodak/RAW_KODAK_C330_FORMAT_NONE_YRGB.raw")));
        ASSERT_TRUE(record.ok()) << record.error.toStdString();
        EXPECT_FALSE(record.raw_preview);
        EXPECT_EQ(record.format_name, "RAW (RAW)");
    }
    // Damaged, pruned or unsupported files never escape decode: a picture or the error text.
    for (const char* name : {"pef/jolstravatnet_K3II_truncated.pef", "cr3/Canon-R6-pruned.CR3",
                             "crw/exiv2-canon-powershot-s40.crw", "dng/IMG_1361.dng",
                             "dng/nikon_z9_cropped.dng", "nef/CaptureNX_D70s_previewonly.nef"}) {
        // Each damaged or unsupported file must either decode to a real picture or fail with
        // exactly the generic error text.
        const Decoded record = decode(samples.filePath(QString::fromLatin1(name)));
        if (record.ok())
            EXPECT_FALSE(record.frames.first().isNull()) << name;
        else
            EXPECT_EQ(record.error,
                      QString::fromUtf8("Formato não reconhecido ou arquivo danificado."))
                << name;
    }
}

}  // namespace
}  // namespace orvane::decoders
