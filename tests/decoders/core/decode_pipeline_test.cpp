#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/log.h"
#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "support/test_paths.h"

using namespace orvane::decoders;
using orvane::testing::fixture;

namespace {

Decoded decode_fixture(const char* name, DecodeOptions options = {}) {
    return decode(fixture(QStringLiteral("core/") + QString::fromUtf8(name)), options);
}

}  // namespace

TEST(DecodePipeline, PngUnderForeignExtensionOpensThroughRaster) {
    const Decoded record = decode_fixture("disguised.xyz");
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("PNG"));
    EXPECT_EQ(record.width, 5);
    EXPECT_EQ(record.height, 3);
    EXPECT_EQ(record.frames.first().pixelColor(0, 0), QColor(0, 128, 0));
}

// Extensions that ImageMagick reads with its format forced still open by content first: a PNG or a
// HEIC file renamed to one of them shows as what it is.
TEST(DecodePipeline, ContentComesBeforeForcedExtensions) {
    const struct {
        const char* source;
        const char* format;
    } files[] = {{"core/disguised.xyz", "PNG"}, {"all-formats/sample.heic", "HEIC / HEIF"}};
    QTemporaryDir dir;
    for (const auto& file : files) {
        for (const char* ext : {"tga", "icb", "vda", "vst", "wmf", "palm", "pcd", "icns"}) {
            const QString path = dir.filePath(QStringLiteral("renamed.") + QLatin1String(ext));
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(fixture(QLatin1String(file.source)), path));
            const Decoded record = decode(path);
            EXPECT_TRUE(record.ok()) << file.source << " as ." << ext;
            EXPECT_EQ(record.format_name, QLatin1String(file.format))
                << file.source << " as ." << ext;
        }
    }
}

TEST(DecodePipeline, GifDurationsFollowTheRules) {
    const Decoded record = decode_fixture("anim3.gif");
    ASSERT_TRUE(record.ok());
    EXPECT_TRUE(record.animated);
    ASSERT_EQ(record.frames.size(), 3);
    EXPECT_EQ(record.durations, (QList<int>{100, 100, 50}));
    EXPECT_EQ(record.format_name, QStringLiteral("GIF"));
    EXPECT_EQ(record.page_count, 1);

    const Decoded first = decode_fixture("anim3.gif", DecodeOptions{.first_frame = true});
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first.animated);
    EXPECT_EQ(first.frames.size(), 1);
    EXPECT_TRUE(first.durations.isEmpty());
}

TEST(DecodePipeline, Orientation6TurnsClockwise) {
    const Decoded record = decode_fixture("orient6.jpg");
    ASSERT_TRUE(record.ok());
    const QImage& image = record.frames.first();
    ASSERT_EQ(image.width(), 2);
    ASSERT_EQ(image.height(), 4);
    // Stored left half red, right half blue: a clockwise quarter turn puts red on top.
    EXPECT_GT(image.pixelColor(0, 0).red(), 200);
    EXPECT_GT(image.pixelColor(0, 3).blue(), 200);
    EXPECT_EQ(record.width, 2);
    EXPECT_EQ(record.height, 4);
}

TEST(DecodePipeline, MultiPageTiffHasPagesAndMpoHasNone) {
    const Decoded tiff = decode_fixture("pages5.tif");
    ASSERT_TRUE(tiff.ok());
    EXPECT_EQ(tiff.frames.size(), 1);
    EXPECT_EQ(tiff.page_count, 5);
    ASSERT_TRUE(tiff.page_loader);
    EXPECT_EQ(qGray(tiff.page_loader(3).pixel(0, 0)), 120);
    EXPECT_EQ(tiff.page_loader(0), tiff.frames.first());
    EXPECT_ANY_THROW(tiff.page_loader(5));

    const Decoded mpo = decode_fixture("stereo.mpo");
    ASSERT_TRUE(mpo.ok());
    EXPECT_EQ(mpo.format_name, QStringLiteral("JPEG (MPO)"));
    EXPECT_EQ(mpo.frames.size(), 1);
    EXPECT_EQ(mpo.page_count, 1);
    EXPECT_FALSE(mpo.page_loader);
}

TEST(DecodePipeline, WideAndPaletteLayouts) {
    const Decoded grey16 = decode_fixture("grey16.png");
    ASSERT_TRUE(grey16.ok());
    const QImage& g = grey16.frames.first();
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(g.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(g.pixel(128, 0)), 128);
    EXPECT_EQ(qGray(g.pixel(255, 0)), 255);

    const Decoded unit = decode_fixture("float_unit.tif");
    ASSERT_TRUE(unit.ok());
    EXPECT_EQ(qGray(unit.frames.first().pixel(0, 0)), 51);
    EXPECT_EQ(qGray(unit.frames.first().pixel(1, 0)), 204);

    const Decoded wide = decode_fixture("float_wide.tif");
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(qGray(wide.frames.first().pixel(0, 0)), 0);
    EXPECT_EQ(qGray(wide.frames.first().pixel(1, 0)), 255);

    const Decoded palette = decode_fixture("palette_trns.png");
    ASSERT_TRUE(palette.ok());
    const QImage& p = palette.frames.first();
    EXPECT_EQ(p.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(qAlpha(p.pixel(2, 0)), 0);
    EXPECT_EQ(p.pixelColor(2, 1), QColor(10, 20, 30, 255));
}

TEST(DecodePipeline, MaxSideShrinksFirstAndKeepsAspect) {
    const Decoded record = decode_fixture("grey16.png", DecodeOptions{.max_side = 64});
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.frames.first().width(), 64);
    EXPECT_EQ(record.frames.first().height(), 1);
}

TEST(DecodePipeline, HugeImageIsReducedAndReportsItsTrueSize) {
    QTemporaryDir dir;
    // The codec's native uncompressed format keeps writing and reading 300 megapixels cheap.
    const QString path = dir.filePath(QStringLiteral("huge.v"));
    initialize_decoders();
    vips::VImage::black(20000, 15000).write_to_file(QFile::encodeName(path).constData());
    const Decoded record = decode(path);
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_TRUE(record.reduced);
    EXPECT_EQ(record.width, 20000);
    EXPECT_EQ(record.height, 15000);
    EXPECT_EQ(record.frames.first().width(), 10000);
    EXPECT_EQ(record.frames.first().height(), 7500);
}

TEST(DecodePipeline, FailureGivesErrorRecordAndOneLogLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texto.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("isto não é uma imagem");
    file.close();
    const QString log_path = dir.filePath(QStringLiteral("test.log"));
    orvane::app::set_log_file(log_path);
    const Decoded record = decode(path);
    orvane::app::set_log_file({});
    EXPECT_FALSE(record.ok());
    EXPECT_EQ(record.error, QStringLiteral("Formato não reconhecido ou arquivo danificado."));
    EXPECT_TRUE(record.frames.isEmpty());
    EXPECT_EQ(record.load_ms, 0);
    QFile log(log_path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" INFO orvanephotos.decoders: falha ao abrir ") +
                                  path + QStringLiteral(": load_raster: ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" | load_generic_codec: ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" | load_qt: ")));
}

TEST(DecodePipeline, ManyThreadsAtOnceGiveTheSameResults) {
    const QStringList names = {QStringLiteral("anim3.gif"), QStringLiteral("orient6.jpg"),
                               QStringLiteral("pages5.tif"), QStringLiteral("palette_trns.png"),
                               QStringLiteral("grey16.png")};
    std::vector<QImage> expected;
    for (const QString& name : names)
        expected.push_back(decode(fixture(QStringLiteral("core/") + name)).frames.first());
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const int i = (t + round) % names.size();
                const Decoded record = decode(fixture(QStringLiteral("core/") + names[i]));
                if (!record.ok() || record.frames.first() != expected[i]) ++mismatches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
