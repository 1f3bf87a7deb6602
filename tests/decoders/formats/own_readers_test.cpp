// Each own reader on a tiny hand-made fixture (see tests/fixtures/formats/make_fixtures.py) whose
// pixels are known, read through the codec layer's entry point.
#include <gtest/gtest.h>

#include <QFile>
#include <QSize>

#include "decoders/codec/codec_image.h"
#include "decoders/codec/emf_reader.h"
#include "decoders/codec/own_formats.h"
#include "decoders/codec/pcd_reader.h"
#include "decoders/load_error.h"
#include "pixel_probe.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::ext_of_name;
using testing::fixture;
using testing::pixel;

struct PixelCheck {
    int x, y;
    std::vector<double> value;
};

struct StillCase {
    const char* file;
    const char* format_id;
    int width, height, bands;
    std::vector<PixelCheck> pixels;
};

class OwnReaderStill : public ::testing::TestWithParam<StillCase> {
  protected:
    static void SetUpTestSuite() { initialize_codec_library(); }
};

TEST_P(OwnReaderStill, DecodesKnownPixels) {
    const StillCase& c = GetParam();
    const QString path = fixture(QStringLiteral("formats/") + QLatin1String(c.file));
    const std::optional<OwnImage> own = read_own_format(path, ext_of_name(path));
    ASSERT_TRUE(own.has_value()) << c.file;
    EXPECT_EQ(own->format_id, QLatin1String(c.format_id));
    EXPECT_FALSE(own->animated);
    EXPECT_EQ(own->image.width(), c.width);
    EXPECT_EQ(own->image.height(), c.height);
    EXPECT_EQ(own->image.bands(), c.bands);
    for (const PixelCheck& p : c.pixels)
        EXPECT_EQ(pixel(own->image, p.x, p.y), p.value) << c.file << " at " << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, OwnReaderStill,
    ::testing::Values(
        // BLP2 palette with 8-bit alpha stored after the indices (not the palette's own alpha).
        StillCase{"blp2_palette.blp",
                  "BLP",
                  3,
                  2,
                  4,
                  {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 128}}, {2, 1, {255, 0, 0, 30}}}},
        StillCase{"blp1_palette.blp", "BLP", 2, 1, 3, {{0, 0, {0, 255, 0}}, {1, 0, {255, 0, 0}}}},
        StillCase{
            "blp2_raw.blp", "BLP", 2, 1, 4, {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 0, 255, 128}}}},
        // DXT1 four-colour block: rows of colour 0, colour 1 and the 2/3 : 1/3 mix.
        StillCase{"blp2_dxt1.blp",
                  "BLP",
                  4,
                  4,
                  3,
                  {{0, 0, {255, 0, 0}}, {3, 1, {0, 0, 255}}, {2, 2, {170, 0, 85}}}},
        StillCase{"ftex_raw.ftu", "FTEX", 2, 2, 3, {{1, 0, {0, 255, 0}}, {1, 1, {255, 255, 255}}}},
        // DXT1 three-colour block: index 3 is transparent black.
        StillCase{
            "ftex_dxt1.ftc", "FTEX", 4, 4, 4, {{0, 0, {0, 0, 0, 0}}, {0, 1, {0, 0, 255, 255}}}},
        StillCase{"brush_rgba.gbr", "GBR", 2, 1, 4, {{1, 0, {0, 0, 255, 64}}}},
        StillCase{"brush_grey_v1.gbr", "GBR", 3, 1, 1, {{1, 0, {128}}, {2, 0, {255}}}},
        StillCase{"grey.iim", "IIM", 3, 2, 1, {{0, 0, {0}}, {2, 1, {250}}}},
        // IFUNC RGB is stored one colour plane per line.
        StillCase{"rgb.im", "IM", 3, 2, 3, {{1, 0, {0, 255, 0}}, {2, 1, {10, 20, 30}}}},
        StillCase{"tiff.mic", "MIC", 3, 2, 3, {{0, 0, {255, 0, 0}}, {0, 1, {255, 255, 255}}}},
        StillCase{"stripes.msp", "MSP", 10, 2, 1, {{0, 0, {255}}, {1, 0, {0}}, {9, 1, {0}}}},
        // Enhanced Metafile, 1.024 pixels per logical unit: the red square under the green path,
        // the blue ellipse, the white rectangle seen only through its clip, the yellow square
        // placed after a restored transform, the stretched cyan bitmap and the empty corner.
        StillCase{"shapes.emf",
                  "EMF",
                  1024,
                  512,
                  4,
                  {{256, 400, {255, 0, 0, 255}},
                   {358, 154, {0, 255, 0, 255}},
                   {768, 256, {0, 0, 255, 255}},
                   {768, 51, {255, 255, 255, 255}},
                   {1010, 500, {255, 255, 0, 255}},
                   {573, 471, {0, 255, 255, 255}},
                   {1000, 300, {0, 0, 0, 0}}}},
        // Version 2: a run of two black bytes then white; an empty row is white.
        StillCase{"rle.msp", "MSP", 16, 2, 1, {{15, 0, {0}}, {0, 1, {255}}}},
        StillCase{"rgb.pxr", "PXR", 3, 2, 3, {{2, 0, {0, 0, 255}}, {2, 1, {10, 20, 30}}}},
        StillCase{"ramp.spi", "SPIDER", 3, 2, 1, {{1, 0, {0.5}}, {0, 1, {-1.0}}, {2, 1, {100.0}}}},
        StillCase{"thumb.xv",
                  "XV",
                  4,
                  1,
                  3,
                  {{0, 0, {255, 0, 0}},
                   {1, 0, {0, 255, 0}},
                   {2, 0, {0, 0, 255}},
                   {3, 0, {255, 255, 255}}}},
        StillCase{
            "rgba.qoi", "QOI", 3, 2, 4, {{1, 0, {0, 255, 0, 128}}, {2, 1, {200, 100, 50, 255}}}},
        // The largest entry wins, wherever it stands in the directory: red 48x48 PNG of three.
        StillCase{"sizes.ico", "ICO", 48, 48, 4, {{47, 47, {255, 0, 0, 255}}}},
        // Bitmap entries of a cursor: red 24x24 over blue 8x8.
        StillCase{"bitmaps.cur", "CUR", 24, 24, 4, {{23, 0, {255, 0, 0, 255}}}},
        // Packed RGB with an 8-bit mask: green il32 (32x32) beats blue is32 (16x16).
        StillCase{"packed.icns", "ICNS", 32, 32, 4, {{5, 7, {0, 255, 0, 128}}}}),
    [](const ::testing::TestParamInfo<StillCase>& info) {
        QString name = QLatin1String(info.param.file);
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        return name.toStdString();
    });

// Photo CD: the base image in PhotoYCC, stored on its side (orientation 1) and turned upright.
TEST(PhotoCd, BaseImageTurnedUpright) {
    QByteArray bytes(96 * 2048 + 768 * 3 * 256, char(0));
    bytes.replace(2048, 4, "PCD_");
    bytes[2048 + 1538] = 1;
    char* base = bytes.data() + 96 * 2048;
    for (int pair = 0; pair < 256; ++pair) {
        char* luma = base + pair * 768 * 3;
        for (int x = 0; x < 768 * 2; ++x) luma[x] = char(100);     // both luma rows
        for (int x = 0; x < 384; ++x) luma[1536 + x] = char(156);  // neutral chroma 1
        for (int x = 0; x < 384; ++x) luma[1920 + x] = char(137);  // neutral chroma 2
    }
    base[0] = char(200);  // top-left luma of the stored image
    const FrameSet set = decode_pcd(bytes);
    ASSERT_EQ(set.frames.size(), 1u);
    EXPECT_EQ(set.width, 512);
    EXPECT_EQ(set.height, 768);
    const std::vector<std::uint8_t>& px = set.frames[0].pixels;
    EXPECT_EQ(px[(1 * 512 + 1) * 3], 136);  // 1.3584 x 100, neutral grey
    EXPECT_EQ(px[(1 * 512 + 1) * 3 + 1], 136);
    // The stored top-left corner ends at the bottom-left after a quarter turn counter-clockwise;
    // 1.3584 x 200 is above white and clips.
    EXPECT_EQ(px[(767 * 512 + 0) * 3], 255);
}

// Files of other kinds are declined cheaply, so the library readers get them.
TEST(OwnReaderDispatch, DeclinesFilesItDoesNotHandle) {
    initialize_codec_library();
    struct Case {
        QString path, ext;
    } cases[] = {
        // A still PNG has no animation control chunk: libvips reads it.
        {fixture(QStringLiteral("formats/sizes.ico")), QStringLiteral("png")},
        // Right extension, wrong content: the library gets a chance.
        {fixture(QStringLiteral("formats/rgb.im")), QStringLiteral("blp")},
        {fixture(QStringLiteral("core/disguised.xyz")), QStringLiteral("qoi")},
        // Extensions no own reader serves.
        {fixture(QStringLiteral("formats/rgb.im")), QStringLiteral("jpg")},
        {fixture(QStringLiteral("formats/rgb.im")), QString()},
        // A missing file is for the library to report.
        {fixture(QStringLiteral("formats/absent.blp")), QStringLiteral("blp")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(read_own_format(c.path, c.ext).has_value())
            << c.path.toStdString() << " as " << c.ext.toStdString();
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Metafile, TextIsDrawnInItsBoxAndNowhereElse) {
    // "Olá" in 60-unit letters from (620,420) with the top-left alignment: the ink lies between
    // the cyan bitmap (ending at 600) and the yellow square (from 950), below y = 420.
    const FrameSet set = decode_emf(read_bytes(fixture(QStringLiteral("formats/shapes.emf"))));
    ASSERT_EQ(set.frames.size(), 1u);
    const std::uint8_t* px = set.frames[0].pixels.data();
    int inside = 0, above = 0;
    for (int y = 380; y < 512; ++y) {
        for (int x = 620; x < 960; ++x) {
            const std::uint8_t* p = px + (std::size_t(y) * 1024 + std::size_t(x)) * 4;
            const bool ink = p[3] > 128 && p[0] < 64 && p[1] < 64 && p[2] < 64;
            if (!ink) continue;
            if (y >= 428 && x >= 630 && x < 900)
                ++inside;
            else
                ++above;
        }
    }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(above, 0);
}

TEST(Metafile, HeaderAndRecordsAreChecked) {
    QByteArray bytes = read_bytes(fixture(QStringLiteral("formats/shapes.emf")));
    ASSERT_TRUE(looks_like_emf(bytes));
    EXPECT_FALSE(looks_like_emf(bytes.left(40)));
    QByteArray no_device = bytes;
    no_device.replace(72, 4, QByteArray(4, 0));  // reference device 0 pixels wide
    EXPECT_THROW(decode_emf(no_device), LoadError);
    QByteArray odd_record = bytes;
    odd_record[88 + 4] = 13;  // the first record's size, not a multiple of four
    EXPECT_THROW(decode_emf(odd_record), LoadError);
    EXPECT_THROW(decode_emf(bytes.left(bytes.size() - 12)), LoadError);  // cut inside EOF
}

// The codec layer serves the own image's first frame with the own format identifier.
TEST(OwnReaderDispatch, CodecLayerUsesOwnReader) {
    const CodecImage image =
        CodecImage::open(fixture(QStringLiteral("formats/rgb.pxr")), QStringLiteral("pxr"));
    EXPECT_EQ(image.format_id(), QStringLiteral("PXR"));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(image.frame_count(), 1);
}

// Our own formats under extensions that say nothing of them are chosen by their content.
TEST(OwnReaderDispatch, ChoosesBySignatureUnderAnyExtension) {
    const struct {
        const char* file;
        const char* format_id;
        int width, height;
    } cases[] = {{"ramp_spider.bin", "SPIDER", 0, 0},
                 {"thumb_xv.img", "XV", 0, 0},
                 {"apng_compose.dat", "PNG", 4, 4}};
    for (const auto& c : cases) {
        const QString path = fixture(QStringLiteral("formats/") + QLatin1String(c.file));
        const CodecImage image = CodecImage::open(path, ext_of_name(path));
        EXPECT_EQ(image.format_id(), QLatin1String(c.format_id)) << c.file;
        if (c.width > 0) {
            EXPECT_EQ(QSize(image.width(), image.height()), QSize(c.width, c.height));
        }
    }
    // The same content under its own extension gives the same picture.
    const CodecImage spider =
        CodecImage::open(fixture(QStringLiteral("formats/ramp.spi")), QStringLiteral("spi"));
    const CodecImage disguised =
        CodecImage::open(fixture(QStringLiteral("formats/ramp_spider.bin")), QStringLiteral("bin"));
    EXPECT_EQ(pixel(spider.image(), 1, 0), pixel(disguised.image(), 1, 0));
}

// A thumbnail of an animation decodes its first frame only.
TEST(OwnReaderDispatch, FirstFrameFlagReachesTheReaders) {
    for (const char* name : {"apng_compose.png", "seq.avifs", "anim.jxl", "flc_chunks.flc"}) {
        const QString path = fixture(QStringLiteral("formats/") + QLatin1String(name));
        EXPECT_GT(CodecImage::open(path, ext_of_name(path)).frame_count(), 1) << name;
        EXPECT_EQ(CodecImage::open(path, ext_of_name(path), true).frame_count(), 1) << name;
    }
}

}  // namespace
}  // namespace orvane::decoders
