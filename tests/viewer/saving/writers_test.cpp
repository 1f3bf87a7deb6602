#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/format_registry.h"
#include "viewer/saving/own_writers.h"
#include "viewer/saving/save_options.h"
#include "viewer/saving/save_target.h"

using namespace orvane::viewer;

namespace {

vips::VImage solid(int width, int height, int bands) {
    orvane::decoders::initialize_codec_library();
    std::vector<double> colour{200, 30, 30, 128};
    colour.resize(size_t(bands));
    return vips::VImage::black(width, height).new_from_image(colour).cast(VIPS_FORMAT_UCHAR);
}

TEST(SaveTarget, FilterAndTypedExtensionChooseTheFormat) {
    struct Case {
        const char* chosen;
        const char* filter;
        const char* path;
        const char* format;
    };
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
        const auto image = orvane::decoders::CodecImage::open(path, ext);
        ASSERT_EQ(image.width(), 5);
        ASSERT_EQ(image.height(), 3);
        vips::VImage v = image.image();
        ASSERT_EQ(v.bands(), 4);
        size_t size = 0;
        void* mem = v.cast(VIPS_FORMAT_UCHAR).write_to_memory(&size);
        EXPECT_EQ(QByteArray(static_cast<const char*>(mem), qsizetype(size)), p.data);
        g_free(mem);
    }
}

}  // namespace
