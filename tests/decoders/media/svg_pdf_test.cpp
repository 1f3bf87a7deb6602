/*
 * Checks how vector drawings and PDF pages become pixels, both through the general decode call and
 * through the engine calls render_svg, svg_render_size and pdf_render. SVG cases write drawings
 * into the fixture's temporary directory and decode them. They compare the frame size, the record
 * size, the format name and the original size listed under the "Imagem" info group. PDF cases use
 * a three-page fixture whose record carries a page_loader for the other pages. Engines report
 * failure by throwing LoadError, while decode returns a record that is not ok and carries a fixed
 * message.
 */
#include <gtest/gtest.h>

#include <zlib.h>
#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include "decoders/decode.h"
#include "decoders/engines/pdf_engine.h"
#include "decoders/engines/svg_render.h"
#include "decoders/load_error.h"
#include "media_test_util.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::fixture;
using testing::info_value;

class SvgFiles : public ::testing::Test {
  protected:
    // EXPECT_TRUE only records a failed open, so the path is returned anyway; the QFile closes at
    // scope end, which puts the bytes on disk before the caller decodes.
    QString write(const QString& name, const QByteArray& contents) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    QString drawing(const QString& name, const QByteArray& size_attributes) {
        return write(name, "<svg xmlns='http://www.w3.org/2000/svg' " + size_attributes +
                               "><rect x='0' y='0' width='50%' height='50%' fill='red'/></svg>");
    }
    QTemporaryDir dir;
};

TEST_F(SvgFiles, ViewingScaleRules) {
    // Traced: 100 × 50 has its longer side raised to 2048, giving 2048 × 1024; 4000 × 3000 lies
    // between 2048 and 8192 and is kept; 10000 × 5000 is brought down to 8192 × 4096; a viewBox
    // alone supplies 30 × 60, raised to 1024 × 2048. The original size text reports the drawing's
    // own size in every case.
    struct Case {
        const char* attributes;
        QSize rendered;
        const char* original;
    } cases[] = {
        {"width='100' height='50'", {2048, 1024}, "100 × 50"},
        {"width='4000' height='3000'", {4000, 3000}, "4000 × 3000"},
        {"width='10000' height='5000'", {8192, 4096}, "10000 × 5000"},
        {"viewBox='0 0 30 60'", {1024, 2048}, "30 × 60"},
    };
    for (const Case& c : cases) {
        const Decoded record = decode(drawing(QStringLiteral("d.svg"), c.attributes));
        ASSERT_TRUE(record.ok()) << c.attributes;
        EXPECT_EQ(record.frames.first().size(), c.rendered) << c.attributes;
        EXPECT_EQ(QSize(record.width, record.height), c.rendered);
        EXPECT_EQ(record.format_name, "SVG (vetorial)");
        EXPECT_EQ(info_value(record, "Imagem", "Tamanho original"), QString::fromUtf8(c.original));
        EXPECT_EQ(record.frames.first().format(), QImage::Format_ARGB32_Premultiplied);
    }
}

TEST_F(SvgFiles, DrawingWithoutAnySizeIsTakenAs1024Square) {
    const Decoded record =
        decode(write(QStringLiteral("empty.svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>"));
    ASSERT_TRUE(record.ok());
    // With no width, height or viewBox the drawing counts as 1024 × 1024, and that longer side
    // under 2048 is raised like any other, giving 2048 × 2048.
    EXPECT_EQ(record.frames.first().size(), QSize(2048, 2048));
    EXPECT_EQ(info_value(record, "Imagem", "Tamanho original"), QString::fromUtf8("1024 × 1024"));
}

TEST_F(SvgFiles, RenderingIsTransparentAroundTheDrawing) {
    const RenderedSvg svg = render_svg(drawing(QStringLiteral("d.svg"), "width='100' height='50'"));
    // Rendered at 2048 × 1024, (10, 10) lies in the red top-left quarter and (2000, 1000) in the
    // empty bottom-right one, where alpha is zero.
    EXPECT_TRUE(testing::is_red(svg.image, 10, 10));
    EXPECT_EQ(svg.image.pixelColor(2000, 1000).alpha(), 0);
}

// With the flag set the longer side becomes the target and the other is rounded half to even: 20 ×
// 128 / 1024 = 2.5 gives 2, and 28 × 128 / 1024 = 3.5 gives 4. With it clear, 4000 × 3000 is kept
// though the target is 256, and 100000 × 1 is capped at 8192 with its short side kept at one
// pixel. An empty size comes out square.
TEST(SvgScale, RoundsHalvesToEvenAndKeepsOnePixel) {
    EXPECT_EQ(svg_render_size({1024, 20}, 128, true), QSize(128, 2));  // 2.5 -> 2
    EXPECT_EQ(svg_render_size({1024, 28}, 128, true), QSize(128, 4));  // 3.5 -> 4
    EXPECT_EQ(svg_render_size({100000, 1}, 2048, false), QSize(8192, 1));
    EXPECT_EQ(svg_render_size({4000, 3000}, 256, true), QSize(256, 192));
    EXPECT_EQ(svg_render_size({4000, 3000}, 256, false), QSize(4000, 3000));
    EXPECT_EQ(svg_render_size({}, 256, true), QSize(256, 256));
}

TEST_F(SvgFiles, GzipCompressedDrawing) {
    const QString path = dir.filePath(QStringLiteral("d.svgz"));
    // gzopen with "wb" writes a gzip stream, so decode must inflate the .svgz before parsing; 64 ×
    // 32 then scales like plain SVG, to 2048 × 1024.
    gzFile out = gzopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_TRUE(out);
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'>"
        "<rect width='64' height='32' fill='blue'/></svg>";
    gzwrite(out, svg.constData(), static_cast<unsigned>(svg.size()));
    gzclose(out);
    const Decoded record = decode(path);
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.frames.first().size(), QSize(2048, 1024));
}

TEST_F(SvgFiles, InvalidDrawingFailsItsLoader) {
    const QString path = write(QStringLiteral("bad.svg"), "<svg><rect width='10'");
    try {
        render_svg(path);
        FAIL() << "an invalid drawing rendered";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.text(), QString::fromUtf8("SVG inválido"));
    }
    EXPECT_THROW(render_svg(dir.filePath(QStringLiteral("missing.svg"))), LoadError);
    const Decoded record = decode(path);
    EXPECT_FALSE(record.ok());
    EXPECT_EQ(record.error, QString::fromUtf8("Formato não reconhecido ou arquivo danificado."));
}

TEST(PdfLoader, ThreePagesAndThePageLoader) {
    const Decoded record = decode(fixture(QStringLiteral("media/three_pages.pdf")));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, "PDF");
    EXPECT_EQ(record.page_count, 3);
    ASSERT_TRUE(record.page_loader);
    // A4 portrait, 595 x 842 points: the longer side becomes 2400 pixels.
    EXPECT_EQ(record.frames.first().size(), QSize(1696, 2400));
    EXPECT_EQ(record.frames.first().format(), QImage::Format_RGB888);
    EXPECT_EQ(record.frames.first().pixelColor(100, 100), QColor(Qt::white));
    EXPECT_EQ(info_value(record, "Imagem", "Páginas"), "3");

    const QImage second = record.page_loader(1);  // Letter, 612 x 792
    EXPECT_EQ(second.size(), QSize(1855, 2400));
    const QImage third = record.page_loader(2);  // A4 landscape with a red square
    ASSERT_EQ(third.size(), QSize(2400, 1696));
    // The square spans 100..300 points from the bottom-left corner.
    const double scale = 2400.0 / 842;
    // PDF y runs up from the bottom while image rows run down, so the square's centre at 200
    // points up lands on row (595 − 200) × scale of the 595-point-tall landscape page.
    EXPECT_TRUE(testing::is_red(third, int(200 * scale), int((595 - 200) * scale)));
    EXPECT_EQ(third.pixelColor(int(500 * scale), int(100 * scale)), QColor(Qt::white));
    EXPECT_EQ(record.page_loader(0).size(), record.frames.first().size());
    EXPECT_THROW(record.page_loader(3), LoadError);
}

TEST(PdfLoader, IllustratorNameAndSmallSides) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arte.ai"));
    ASSERT_TRUE(testing::copy_file(fixture(QStringLiteral("media/three_pages.pdf")), path));
    const Decoded record = decode(path);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.format_name, "Adobe Illustrator (AI)");

    // The third argument is the longer side in pixels: the 842 × 595 landscape page at 100 gives
    // 595 × 100 / 842 ≈ 70.7, rounded to 71.
    const RenderedPage page = pdf_render(path, 2, 100);
    EXPECT_EQ(page.page_count, 3);
    EXPECT_EQ(page.image.size(), QSize(100, 71));
}

TEST(PdfLoader, BrokenDocumentsFail) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\nthis is not a document\n");
    file.close();
    EXPECT_THROW(pdf_render(path, 0), LoadError);
    EXPECT_THROW(pdf_render(dir.filePath(QStringLiteral("missing.pdf")), 0), LoadError);
    EXPECT_FALSE(decode(path).ok());
}

TEST(PdfLoader, ProtectedDocumentSaysSo) {
    const Decoded record = decode(testing::fixture(QStringLiteral("media/protected.pdf")));
    EXPECT_FALSE(record.ok());
    EXPECT_EQ(record.error, QStringLiteral("Documento protegido por senha."));
}

TEST(PdfLoader, RendersFromManyThreadsAtOnce) {
    const QString path = fixture(QStringLiteral("media/three_pages.pdf"));
    std::vector<QSize> sizes(6);
    std::vector<std::thread> threads;
    // Six threads render page t % 3 three times at a longer side of 300, each writing only its own
    // slot of sizes, which is read after join. Portrait pages 0 and 1 get height 300 and landscape
    // page 2 gets width 300, so either side may match; a throw leaves QSize(), whose sides are -1,
    // and fails.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                try {
                    sizes[t] = pdf_render(path, t % 3, 300).image.size();
                } catch (...) {
                    sizes[t] = QSize();
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(sizes[t].width() == 300 || sizes[t].height() == 300, true) << t;
}

}  // namespace
}  // namespace orvane::decoders
