// Our readers over the shared sample corpus (skipped when it is absent): each file's format,
// size and frame count as the reference tools report them (samples/VERIFY.tsv).
#include <gtest/gtest.h>

#include "decoders/codec/codec_image.h"  // libvips before Qt

#include <QDir>

#include "decoders/codec/own_formats.h"
#include "decoders/decode.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

struct SampleCase {
    const char* file;  // under the sample folder
    const char* ext;   // the extension the file is read as
    const char* format_id;
    int width, height, frames;
};

class Sample : public ::testing::TestWithParam<SampleCase> {
  protected:
    static void SetUpTestSuite() { initialize_codec_library(); }
};

TEST_P(Sample, MatchesReference) {
    ORVANE_REQUIRE_SAMPLES();
    const SampleCase& c = GetParam();
    const QString path = QDir(testing::samples_dir()).filePath(QLatin1String(c.file));
    std::optional<OwnImage> own;
    ASSERT_NO_THROW(own = read_own_format(path, QLatin1String(c.ext))) << c.file;
    ASSERT_TRUE(own.has_value()) << c.file;
    EXPECT_EQ(own->format_id, QLatin1String(c.format_id));
    const int frames = own->image.get_typeof("n-pages") ? own->image.get_int("n-pages") : 1;
    EXPECT_EQ(frames, c.frames) << c.file;
    EXPECT_EQ(own->image.width(), c.width) << c.file;
    EXPECT_EQ(own->image.height(), c.height * c.frames) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, Sample,
    ::testing::Values(
        SampleCase{"blp/blp1_jpeg.blp", "blp", "BLP", 256, 256, 1},
        SampleCase{"blp/blp2_dxt1.blp", "blp", "BLP", 256, 256, 1},
        SampleCase{"blp/blp2_dxt1a.blp", "blp", "BLP", 16, 16, 1},
        SampleCase{"blp/blp2_raw.blp", "blp", "BLP", 512, 128, 1},
        SampleCase{"ftc/ftex_dxt1.ftc", "ftc", "FTEX", 128, 128, 1},
        SampleCase{"ftu/ftex_uncompressed.ftu", "ftu", "FTEX", 128, 128, 1},
        SampleCase{"gbr/gbr.gbr", "gbr", "GBR", 64, 64, 1},
        SampleCase{"icns/pillow2.icns", "icns", "ICNS", 512, 512, 1},
        SampleCase{"im/hopper.im", "im", "IM", 128, 128, 1},
        SampleCase{"mic/hopper.mic", "mic", "MIC", 128, 128, 1},
        SampleCase{"msp/hopper.msp", "msp", "MSP", 128, 128, 1},
        SampleCase{"pxr/hopper.pxr", "pxr", "PXR", 128, 128, 1},
        SampleCase{"pxr/testcard_gray.pxr", "pxr", "PXR", 256, 256, 1},
        SampleCase{"pxr/testcard_rgb.pxr", "pxr", "PXR", 256, 256, 1},
        SampleCase{"qoi/hopper.qoi", "qoi", "QOI", 128, 128, 1},
        SampleCase{"qoi/pil123rgba.qoi", "qoi", "QOI", 162, 150, 1},
        SampleCase{"spider/hopper.spider", "spi", "SPIDER", 128, 128, 1},
        SampleCase{"xv/hopper.p7", "xv", "XV", 128, 128, 1},
        SampleCase{"fli/a.fli", "fli", "FLI", 320, 200, 384},
        // Really an FLC (magic 0xAF12) of one frame.
        SampleCase{"fli/hopper.fli", "fli", "FLI", 128, 128, 1},
        // FLC with a prefix chunk before the first frame.
        SampleCase{"flc/2422.flc", "flc", "FLI", 320, 200, 27},
        SampleCase{"avifs/colors-animated-12bpc-keyframes-0-2-3.avif", "avif", "AVIF", 64, 64, 5},
        SampleCase{"avifs/colors-animated-8bpc-alpha-exif-xmp.avif", "avif", "AVIF", 150, 150, 5},
        SampleCase{"avifs/framenumbers.avif", "avif", "AVIF", 128, 64, 16},
        SampleCase{"avifs/star.avifs", "avifs", "AVIF", 159, 159, 5},
        SampleCase{"jxl/framenumbers.jxl", "jxl", "JXL", 128, 64, 16},
        // Frames smaller than the canvas come out composed to full size.
        SampleCase{"jxl/cropped_traffic_light.jxl", "jxl", "JXL", 50, 80, 4},
        SampleCase{"jxl/animation_icos4d.jxl", "jxl", "JXL", 128, 128, 48}),
    [](const ::testing::TestParamInfo<SampleCase>& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Still AVIF and JPEG XL files are left to libvips (which keeps their EXIF).
TEST(SampleDispatch, StillAvifAndJxlGoToLibvips) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir dir(testing::samples_dir());
    EXPECT_FALSE(
        read_own_format(dir.filePath(QStringLiteral("avif/exif.avif")), QStringLiteral("avif")));
    EXPECT_FALSE(
        read_own_format(dir.filePath(QStringLiteral("jxl/Reagan.jxl")), QStringLiteral("jxl")));
}

// Sample durations after the raster loader's rules: framenumbers runs at 2 frames a second; the
// star sequence's 40 ms frames stay 40 ms; spline's 20 ms frames stay (20 is not below 20).
TEST(SampleDurations, FollowLoaderRules) {
    ORVANE_REQUIRE_SAMPLES();
    initialize_decoders();
    const QDir dir(testing::samples_dir());
    struct Case {
        const char* file;
        int frames, duration;
    } cases[] = {{"avifs/framenumbers.avif", 16, 500},
                 {"jxl/framenumbers.jxl", 16, 500},
                 {"avifs/star.avifs", 5, 40},
                 {"jxl/animation_spline.jxl", 60, 20},
                 {"fli/a.fli", 384, 71}};
    for (const Case& c : cases) {
        const Decoded record = decode(dir.filePath(QLatin1String(c.file)));
        ASSERT_TRUE(record.ok()) << c.file;
        EXPECT_TRUE(record.animated) << c.file;
        EXPECT_EQ(record.frames.size(), c.frames) << c.file;
        ASSERT_FALSE(record.durations.isEmpty());
        EXPECT_EQ(record.durations.first(), c.duration) << c.file;
    }
}

}  // namespace
}  // namespace orvane::decoders

namespace orvane::decoders {
namespace {

// Photo CD is left out of the coverage folder (its base image alone is about 790 KB): the
// extension-forced ImageMagick reader must read the corpus file.
TEST(SampleDispatch, PhotoCdThroughImageMagick) {
    ORVANE_REQUIRE_SAMPLES();
    initialize_decoders();
    const Decoded record =
        decode(QDir(testing::samples_dir()).filePath(QStringLiteral("pcd/hopper.pcd")));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("PCD"));
    EXPECT_EQ(record.width, 768);
    EXPECT_EQ(record.height, 512);
}

}  // namespace
}  // namespace orvane::decoders
