/*
 * Exercises the save side of the viewer. choose_save_target turns a chosen name and dialog filter
 * into a path and format. save_options turns an image into a SavePlan whose image is converted for
 * the format and whose options hold its encoder settings. tga_bytes and qoi_bytes encode raw
 * pixels, and codec_module().write_image writes a QImage in each format of SAVE_FORMATS; results
 * are read back with the project's decoders, QImage or exiftool.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/codec_module.h"
#include "decoders/format_registry.h"
#include "saving_support.h"
#include "support/test_paths.h"
#include "writers/own_writers.h"
#include "writers/save_options.h"
#include "viewer/saving/save_target.h"

using namespace orvane::viewer;

namespace {

// Builds an image of one colour: the colour list is cut to the band count, so 3 bands give 200,
// 30, 30 and 4 bands add an alpha of 128, about half.
vips::VImage solid(int width, int height, int bands) {
    orvane::decoders::initialize_codec_library();
    std::vector<double> colour{200, 30, 30, 128};
    colour.resize(size_t(bands));
    // new_from_image gives an image of black's size with every pixel set to the constant; the cast
    // makes it 8-bit.
    return vips::VImage::black(width, height).new_from_image(colour).cast(VIPS_FORMAT_UCHAR);
}

TEST(SaveTarget, FilterAndTypedExtensionChooseTheFormat) {
    struct Case {
        const char* chosen;
        const char* filter;
        const char* path;
        const char* format;
    };
    // As the rows show, a typed extension of a known format wins over the filter, upper case .TIFF
    // included. A name without one gets the filter's extension. An unknown one such as .xyz or
    // .jfif stays in the path while the filter picks the format. A leading-dot name and a dot in a
    // folder name count as no extension, and an empty filter falls back to JPEG.
    const Case cases[] = {
        {"/f/foto", "JPEG (*.jpg)", "/f/foto.jpg", "JPEG"},
        {"/f/foto", "JPEG XL (*.jxl)", "/f/foto.jxl", "JXL"},
        {"/f/foto.png", "JPEG XL (*.jxl)", "/f/foto.png", "PNG"},
        {"/f/foto.jpeg", "JPEG XL (*.jxl)", "/f/foto.jpeg", "JPEG"},
        {"/f/foto", "JPEG 2000 (*.jp2)", "/f/foto.jp2", "JPEG2000"},
        {"/f/foto.heif", "HEIC (*.heic)", "/f/foto.heif", "HEIF"},
        {"/f/foto.xyz", "PNG (*.png)", "/f/foto.xyz", "PNG"},
        {"/f/foto.TIFF", "PNG (*.png)", "/f/foto.TIFF", "TIFF"},
        {"/f/foto.jfif", "WebP (*.webp)", "/f/foto.jfif", "WEBP"},
        {"/f/.oculto", "PNG (*.png)", "/f/.oculto.png", "PNG"},
        {"/f.d/foto", "Ícone (ICO) (*.ico)", "/f.d/foto.ico", "ICO"},
        {"/f/foto", "", "/f/foto.jpg", "JPEG"},
    };
    for (const Case& c : cases) {
        const SaveTarget t =
            choose_save_target(QString::fromUtf8(c.chosen), QString::fromUtf8(c.filter));
        EXPECT_EQ(t.path, QString::fromUtf8(c.path)) << c.chosen << " " << c.filter;
        EXPECT_EQ(t.format, c.format) << c.chosen << " " << c.filter;
    }
    EXPECT_TRUE(save_filters().startsWith("JPEG (*.jpg);;PNG (*.png);;WebP (*.webp)"));
    // 13 separators means 14 filters.
    EXPECT_EQ(save_filters().count(";;"), 13);
}

TEST(SaveOptions, PerFormatConversionsAndSettings) {
    const vips::VImage rgba = solid(100, 40, 4);
    const SavePlan jpeg = save_options("JPEG", rgba);
    EXPECT_EQ(jpeg.image.bands(), 3);
    EXPECT_EQ(jpeg.options.quality, 92);
    EXPECT_TRUE(jpeg.options.optimize_coding);
    EXPECT_EQ(jpeg.options.subsample, false);
    // Half-transparent red on white.
    EXPECT_NEAR(jpeg.image.getpoint(5, 5)[1], 30 * 128 / 255.0 + 255 * (1 - 128 / 255.0), 1.5);
    // PDF is flattened like JPEG, while GIF keeps its alpha band.
    EXPECT_EQ(save_options("PDF", rgba).image.bands(), 3);
    EXPECT_EQ(save_options("GIF", rgba).image.bands(), 4);
    EXPECT_EQ(save_options("WEBP", rgba).options.quality, 90);
    EXPECT_TRUE(save_options("PNG", rgba).options.optimize_size);
    EXPECT_TRUE(save_options("TIFF", rgba).options.lzw);
    EXPECT_FALSE(save_options("BMP", rgba).options.quality.has_value());
}

TEST(SaveOptions, IconsAreCentredOnATransparentSquareWithTheSizesThatFit) {
    struct Case {
        int width, height, side;
        std::vector<int> sizes;
    };
    // The side is the longer edge capped at 256, and the sizes are the standard ones not above it:
    // 100 x 40 gives side 100 and sizes up to 64.
    const Case cases[] = {
        {100, 40, 100, {16, 24, 32, 48, 64}},
        {4000, 3000, 256, {16, 24, 32, 48, 64, 128, 256}},
        {30, 300, 256, {16, 24, 32, 48, 64, 128, 256}},
        {10, 6, 10, {10}},  // too small for any standard size: one entry of its own side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const SavePlan plan = save_options("ICO", solid(c.width, c.height, 3));
        EXPECT_EQ(plan.image.width(), c.side);
        EXPECT_EQ(plan.image.height(), c.side);
        EXPECT_EQ(plan.image.bands(), 4);
        EXPECT_EQ(plan.options.ico_sizes, c.sizes);
    }
    // 100 x 40 sits at y 30..69 of the square; above it, nothing.
    const SavePlan plan = save_options("ICO", solid(100, 40, 3));
    // The offset is (100 - 40) / 2 = 30, so rows 30 and 69 are the first and last opaque ones and
    // rows 10 and 70 stay clear.
    EXPECT_EQ(plan.image.getpoint(50, 10)[3], 0);
    EXPECT_EQ(plan.image.getpoint(50, 30)[3], 255);
    EXPECT_EQ(plan.image.getpoint(50, 69)[3], 255);
    EXPECT_EQ(plan.image.getpoint(50, 70)[3], 0);
}

TEST(OwnWriters, TgaAndQoiRoundTripThroughOurReaders) {
    Pixels p{5, 3, 4, {}};
    // Runs, repeats and changes of alpha: every packet kind of both formats.
    const uchar rows[3][5][4] = {
        {{1, 2, 3, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}, {9, 9, 9, 0}, {200, 100, 50, 255}},
        {{1, 2, 3, 255}, {2, 3, 4, 255}, {40, 3, 90, 255}, {1, 2, 3, 255}, {255, 255, 255, 7}},
        {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
    };
    // The array is copied as 5 × 3 × 4 = 60 bytes in row order, the layout the decoded pixels are
    // compared with.
    p.data = QByteArray(reinterpret_cast<const char*>(rows), sizeof rows);
    QTemporaryDir dir;
    for (const char* ext : {"tga", "qoi"}) {
        SCOPED_TRACE(ext);
        const QByteArray bytes = QString(ext) == "tga" ? tga_bytes(p) : qoi_bytes(p);
        const QString path = dir.filePath(QString("x.") + ext);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Read back through the project's own decoder, chosen by extension.
        const auto image = orvane::decoders::CodecImage::open(path, ext);
        ASSERT_EQ(image.width(), 5);
        ASSERT_EQ(image.height(), 3);
        vips::VImage v = image.image();
        ASSERT_EQ(v.bands(), 4);
        size_t size = 0;
        // write_to_memory hands over a buffer the caller frees with g_free, done after the
        // comparison.
        void* mem = v.cast(VIPS_FORMAT_UCHAR).write_to_memory(&size);
        EXPECT_EQ(QByteArray(static_cast<const char*>(mem), qsizetype(size)), p.data);
        g_free(mem);
    }
}

// A small picture with a transparent left half, as the canvas hands it to "save as".
QImage half_transparent() {
    // ARGB32 keeps an alpha channel: columns 0 to 9 become fully transparent, columns 10 to 19
    // stay opaque red.
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(qRgba(200, 30, 30, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

TEST(SaveAs, CopiesCarryNoExifAndNoProfileInAnyFormat) {
    // Without a readable Artist tag from the fixture, exiftool is taken to be missing and the test
    // is skipped.
    if (!orvane::testing::exif_tag(orvane::testing::fixture("saving/aligned.jpg"), "Artist"))
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    for (const auto& row : orvane::decoders::SAVE_FORMATS) {
        SCOPED_TRACE(row.encoder.toStdString());
        const QString path = dir.filePath("copia." + row.extension);
        orvane::decoders::codec_module().write_image(half_transparent(), row.encoder, path);
        // A TIFF's first directory is its own structure (sizes, strips, orientation,
        // resolution); any other file holds no directory at all.
        const QStringList groups = row.encoder == "TIFF"
                                       ? QStringList{"-ExifIFD:all", "-GPS:all", "-IFD1:all"}
                                       : QStringList{"-EXIF:all"};
        // -a keeps duplicate tags, -G1 prints each tag's group and -s short names; any output line
        // is an unwanted tag, so the output must be empty.
        const auto tags = orvane::testing::run_tool(
            "exiftool", QStringList{"-a", "-G1", "-s"} + groups +
                            QStringList{"-ICC_Profile:all", "-Warning", path});
        // exiftool reads no QOI files nor TGA files without a footer: formats without any place
        // for EXIF.
        if (row.encoder == "QOI" || row.encoder == "TGA") continue;
        ASSERT_TRUE(tags);
        EXPECT_EQ(*tags, "");
    }
}

TEST(SaveAs, BmpKeepsTheAlphaChannel) {
    QTemporaryDir dir;
    const QString path = dir.filePath("copia.bmp");
    orvane::decoders::codec_module().write_image(half_transparent(), "BMP", path);
    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(20, 10));
    EXPECT_TRUE(back.hasAlphaChannel());
    // (2, 2) lies in the transparent left half, and (15, 5) in the opaque red half.
    EXPECT_EQ(qAlpha(back.pixel(2, 2)), 0);
    EXPECT_EQ(back.pixel(15, 5), qRgba(200, 30, 30, 255));
    // An opaque image stays a plain 24-bit bitmap.
    QImage opaque = half_transparent().convertToFormat(QImage::Format_RGB32);
    orvane::decoders::codec_module().write_image(opaque, "BMP", path);
    // RGB32 has no alpha, so the written bitmap has none either.
    EXPECT_FALSE(QImage(path).hasAlphaChannel());
    EXPECT_EQ(QImage(path).pixel(15, 5), qRgb(200, 30, 30));
}

}  // namespace
