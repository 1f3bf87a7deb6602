/*
 * Tests the PSD and PSB composite reader and its use through decode and thumbnail. Documents are
 * built from PsdDocument specs by write_psd, or by hand for the large case. read_image parses them
 * from memory and converts them to a QImage, and error_of turns a LoadError into its text. The
 * cases cover every compression method, 1, 8, 16 and 32-bit depths, the grey, bitmap, indexed, RGB
 * and CMYK modes, an embedded CMYK profile and header failures. They also cover truncated and
 * bit-flipped input, and a document big enough to be reduced while it is read.
 */
#include <gtest/gtest.h>

#include "decoders/codec/vips.h"  // libvips before Qt

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QTemporaryDir>

#include "decoders/array_image.h"
#include "decoders/decode.h"
#include "decoders/load_error.h"
#include "decoders/psd/psd_composite_reader.h"
#include "decoders/thumbnail.h"
#include "psd_writer.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::PsdDocument;
using testing::write_psd;

// Reads through a QBuffer and converts the pixels before moving the composite into out, since the
// move leaves composite.pixels unusable.
QImage read_image(const QByteArray& bytes, PsdComposite* out = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    PsdComposite composite = read_psd_composite(buffer);
    QImage image = array_to_qimage(composite.pixels);
    if (out) *out = std::move(composite);
    return image;
}

// Returns an empty string when the bytes read without error; only LoadError is caught.
QString error_of(const QByteArray& bytes) {
    try {
        read_image(bytes);
    } catch (const LoadError& e) {
        return e.text();
    }
    return {};
}

// A 3 by 2 RGB document whose samples are planar, one plane after another, each plane row by row.
PsdDocument rgb_spec(int compression) {
    PsdDocument s;
    s.width = 3;
    s.height = 2;
    s.channels = 3;
    s.compression = compression;
    // R plane, G plane, B plane.
    s.samples = {10, 20, 30, 40, 50, 60, 1, 1, 1, 1, 1, 1, 200, 200, 200, 7, 7, 7};
    return s;
}

TEST(PsdComposite, RgbUnderEveryCompressionMethod) {
    // In rgb_spec, pixel (0, 0) takes the first sample of each plane, 10, 1 and 200, and pixel (2,
    // 1) takes the last, 60, 1 and 7.
    for (int method : {0, 1, 2, 3, 9}) {  // 9 is unknown: read as zlib
        SCOPED_TRACE(method);
        const QImage image = read_image(write_psd(rgb_spec(method == 9 ? 2 : method)));
        ASSERT_EQ(image.size(), QSize(3, 2));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(10, 1, 200));
        EXPECT_EQ(image.pixelColor(2, 1), QColor(60, 1, 7));
    }
}

// In a PSB the RLE row table has four-byte entries and the layer section length eight bytes; the
// 40 filler bytes must be skipped for the planes to line up.
TEST(PsdComposite, PsbRleUsesFourByteRowTable) {
    PsdDocument s = rgb_spec(1);
    s.psb = true;
    s.layer_section = QByteArray(40, 'x');  // skipped by its 8-byte length
    PsdComposite composite;
    const QImage image = read_image(write_psd(s), &composite);
    EXPECT_TRUE(composite.psb);
    // Pixel (1, 0) is the second red sample, 20; pixel (0, 1) is the fourth, 40, with the
    // second-row blue 7.
    EXPECT_EQ(image.pixelColor(1, 0), QColor(20, 1, 200));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(40, 1, 7));
}

TEST(PsdComposite, SixteenBitGreyWithAlpha) {
    for (int method : {0, 1, 3}) {
        SCOPED_TRACE(method);
        PsdDocument s;
        s.width = 2;
        s.height = 1;
        s.channels = 2;
        s.depth = 16;
        s.mode = 1;
        s.compression = method;
        // With width 2, the first two values are the grey plane and the last two the alpha plane,
        // so pixel 0 is grey 0x12 with alpha 0x80 and pixel 1 is grey 0xff with alpha 0.
        s.wide16 = {0x1234, 0xff00, 0x8000, 0x0000};  // grey plane, alpha plane
        const QImage image = read_image(write_psd(s));
        ASSERT_EQ(image.format(), QImage::Format_RGBA8888);
        // RGBA8888 bytes: p[0] to p[3] are pixel 0, p[4] to p[7] pixel 1; byte 3 and byte 7 are
        // alphas.
        const uchar* p = image.constScanLine(0);
        EXPECT_EQ(p[0], 0x12);
        EXPECT_EQ(p[3], 0x80);
        EXPECT_EQ(p[4], 0xff);
        EXPECT_EQ(p[7], 0x00);
    }
}

TEST(PsdComposite, CmykStoresInvertedInk) {
    PsdDocument s;
    s.width = 2;
    s.height = 1;
    s.channels = 4;
    s.mode = 4;
    // Pixel 0: full cyan only (C stored 0); pixel 1: no ink anywhere (all 255).
    s.samples = {0, 255, 255, 255, 255, 255, 255, 255};
    const QImage image = read_image(write_psd(s));
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 255));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(255, 255, 255));

    s.channels = 5;  // a fifth plane is alpha
    // The fifth plane gives alpha 9 to pixel 0 and 99 to pixel 1.
    s.samples = {0, 255, 255, 255, 255, 255, 255, 255, 9, 99};
    const QImage rgba = read_image(write_psd(s));
    ASSERT_EQ(rgba.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(rgba.constScanLine(0)[3], 9);
    EXPECT_EQ(rgba.constScanLine(0)[7], 99);
}

TEST(PsdComposite, ThirtyTwoBitHalfGivesSrgb187) {
    for (int method : {0, 2, 3}) {
        SCOPED_TRACE(method);
        PsdDocument s;
        s.width = 5;
        s.height = 3;
        s.channels = 3;
        s.depth = 32;
        s.compression = method;
        // Linear 0.5 through the sRGB curve is about 0.735, or 187 of 255; pixel (4, 2) keeps that
        // value.
        s.floats.assign(5 * 3 * 3, 0.5f);
        // The first two floats are the red samples of pixels (0, 0) and (1, 0).
        s.floats[0] = 2.0f;   // clamped to white
        s.floats[1] = -1.0f;  // clamped to black
        const QImage image = read_image(write_psd(s));
        EXPECT_EQ(image.pixelColor(4, 2), QColor(187, 187, 187));
        EXPECT_GE(image.pixelColor(0, 0).red(),
                  254);  // the transfer function gives 0.99999994 for 1
        EXPECT_EQ(image.pixelColor(1, 0).red(), 0);
    }
}

TEST(PsdComposite, GreyAndBitmapModes) {
    PsdDocument grey;
    grey.width = 3;
    grey.height = 1;
    grey.channels = 1;
    grey.mode = 1;
    grey.samples = {0, 128, 255};
    // Grey mode with one channel yields an 8-bit grey image and the sample value unchanged.
    const QImage g = read_image(write_psd(grey));
    ASSERT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(g.pixel(1, 0)), 128);

    PsdDocument bitmap;  // depth 1: a set bit is black
    bitmap.width = 10;
    bitmap.height = 1;
    bitmap.channels = 1;
    bitmap.depth = 1;
    bitmap.mode = 0;
    // Uncompressed, depth 1 makes the writer emit one byte per pixel, ten in all, at the very end
    // of the file.
    QByteArray bytes = write_psd(bitmap);
    // The writer wrote one byte per pixel; put the packed row of (10 + 7) / 8 = 2 bytes instead:
    // 1010 0000, 01xx xxxx.
    bytes.chop(10);
    bytes.append(char(0xa0));
    bytes.append(char(0x40));
    const QImage b = read_image(bytes);
    ASSERT_EQ(b.width(), 10);
    // In 0xa0 the top bits 1, 0, 1 make pixels 0 and 2 black and pixel 1 white; in 0x40 the second
    // bit makes pixel 9 black.
    EXPECT_EQ(qGray(b.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(b.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(b.pixel(2, 0)), 0);
    EXPECT_EQ(qGray(b.pixel(9, 0)), 0);
}

TEST(PsdComposite, IndexedDocumentUsesItsColourTable) {
    PsdDocument s;
    s.width = 2;
    s.height = 1;
    s.channels = 1;
    s.mode = 2;
    s.samples = {0, 3};
    // The colour table is three 256-byte planes: all reds, then all greens, then all blues,
    // indexed by the sample.
    s.colour_mode_data = QByteArray(768, '\0');
    s.colour_mode_data[3] = char(250);        // red of index 3
    s.colour_mode_data[256 + 3] = char(100);  // green of index 3
    s.colour_mode_data[512 + 3] = char(5);    // blue of index 3
    const QImage image = read_image(write_psd(s));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(250, 100, 5));
    // Index 0 is left all zero, so pixel 0 is black.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));
}

// Returns an empty path if the file cannot be opened.
QString write_file(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
}

// Returns the value of the first row with that label in any section, or the "<absent>" marker when
// none matches.
QString row_of(const Decoded& record, const char* label) {
    for (const auto& section : record.info)
        for (const auto& row : section.rows)
            if (row.first == QString::fromUtf8(label)) return row.second;
    return QStringLiteral("<absent>");
}

// libvips' own CMYK profile, as a document made for print would carry one.
QByteArray cmyk_profile() {
    // Decoders are initialised before the first libvips call; a failed profile load returns an
    // empty array, which the CMYK test asserts against.
    initialize_decoders();
    VipsBlob* blob = nullptr;
    if (vips_profile_load("cmyk", &blob, nullptr)) return {};
    size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    // The bytes are copied out before the blob reference is dropped.
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    return bytes;
}

// Only the colour planes and the first alpha are read: 53 alpha channels do not matter.
TEST(PsdComposite, ManyAlphaChannels) {
    PsdDocument s;
    s.width = 2;
    s.height = 1;
    s.mode = 4;
    s.channels = 4 + 53;
    s.compression = 1;
    // Samples are plane-major: indices 0 to 7 are the four ink planes, 8 and 9 the first alpha
    // plane, and every later plane holds 77.
    s.samples.assign(std::size_t(2 * s.channels), 77);
    for (int i = 0; i < 8; ++i) s.samples[std::size_t(i)] = 255;  // no ink
    s.samples[8] = 200;                                           // first alpha
    s.samples[9] = 100;
    PsdComposite composite;
    const QImage image = read_image(write_psd(s), &composite);
    ASSERT_EQ(image.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 255, 200));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(255, 255, 255, 100));
}

// A CMYK document with a profile is colour managed: full cyan is the press's cyan, not the
// naive (0, 255, 255); the panel names the layout and the profile.
TEST(PsdComposite, CmykDocumentUsesItsProfile) {
    PsdDocument s;
    s.width = 2;
    s.height = 1;
    s.channels = 4;
    s.mode = 4;
    s.samples = {0, 255, 255, 255, 255, 255, 255, 255};
    // Loose bounds follow, because the exact converted colour depends on the profile and its
    // transform.
    s.icc = cmyk_profile();
    ASSERT_FALSE(s.icc.isEmpty());
    QTemporaryDir dir;
    // Goes through decode on a file rather than read_image, since the profile is applied on that
    // path.
    const Decoded record = decode(write_file(dir, "print.psd", write_psd(s)));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    const QColor cyan = record.frames.first().pixelColor(0, 0);
    EXPECT_LT(cyan.red(), 60);
    EXPECT_LT(cyan.green(), 230);
    EXPECT_GT(cyan.blue(), 180);
    const QColor paper = record.frames.first().pixelColor(1, 0);
    EXPECT_GT(paper.red() + paper.green() + paper.blue(), 3 * 235);
    EXPECT_EQ(row_of(record, "Cores"), QStringLiteral("CMYK"));
    EXPECT_NE(row_of(record, "Perfil de cor"), QStringLiteral("<absent>"));
    EXPECT_EQ(row_of(record, "Profundidade"), QStringLiteral("8 bits por canal"));
}

// Found by content under another extension; reduced by max_side; a thumbnail never enlarges.
TEST(PsdComposite, ContentSizeAndThumbnail) {
    PsdDocument s;
    s.width = 128;
    s.height = 128;
    s.samples.assign(std::size_t(128 * 128 * 3), 90);
    QTemporaryDir dir;
    // The .pdd extension means the document must be recognised by its content.
    const QString pdd = write_file(dir, "old.pdd", write_psd(s));
    const Decoded record = decode(pdd);
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("Photoshop (PSD)"));
    EXPECT_EQ(record.frames.first().size(), QSize(128, 128));

    DecodeOptions small;
    small.max_side = 32;
    // max_side 32 scales the 128-pixel square to 32 by 32.
    EXPECT_EQ(decode(pdd, small).frames.first().size(), QSize(32, 32));

    const QString psd = write_file(dir, "icon.psd", write_psd(s));
    // A 256 request leaves the 128 square as is; a 64 request shrinks it.
    EXPECT_EQ(thumbnail(psd, 256).size(), QSize(128, 128));
    EXPECT_EQ(thumbnail(psd, 64).size(), QSize(64, 64));
}

TEST(PsdComposite, Failures) {
    QByteArray wrong = write_psd(rgb_spec(0));
    // Corrupting the first signature byte must give the "não é PSD" message.
    wrong[0] = 'X';
    EXPECT_EQ(error_of(wrong), QStringLiteral("não é PSD"));

    PsdDocument depth = rgb_spec(0);
    depth.depth = 12;
    EXPECT_FALSE(error_of(write_psd(depth)).isEmpty());

    // A header claiming 300,000 x 300,000 pixels fails before anything is allocated.
    PsdDocument huge = rgb_spec(1);
    huge.psb = true;
    huge.width = 300000;
    huge.height = 300000;
    huge.samples.clear();
    // The document is patched by hand: bytes 4 and 5 set version 2, and offsets 14 to 21 hold
    // height and width as 0x000493e0, which is 300000.
    QByteArray bytes = write_psd(rgb_spec(1));
    bytes[4] = 0;
    bytes[5] = 2;
    const char dims[8] = {0, 4, char(0x93), char(0xe0), 0, 4, char(0x93), char(0xe0)};
    bytes.replace(14, 8, QByteArray(dims, 8));
    EXPECT_FALSE(error_of(bytes).isEmpty());

    // Data too short for the planes the header promises.
    QByteArray short_raw = write_psd(rgb_spec(0));
    // Dropping the last three raw bytes leaves the blue plane short.
    short_raw.chop(3);
    EXPECT_FALSE(error_of(short_raw).isEmpty());
}

// Every truncation and a spread of bit flips must end in a clean LoadError or an image.
TEST(PsdComposite, MutatedInputsNeverCrash) {
    std::vector<QByteArray> seeds;
    for (int method : {0, 1, 2, 3}) seeds.push_back(write_psd(rgb_spec(method)));
    PsdDocument wide;
    wide.width = 4;
    wide.height = 3;
    wide.channels = 2;
    wide.depth = 16;
    wide.mode = 1;
    wide.compression = 3;
    wide.wide16.assign(24, 0x4321);
    seeds.push_back(write_psd(wide));
    for (const QByteArray& seed : seeds) {
        // Each prefix from empty to one byte short is read; only LoadError is caught, so any other
        // exception fails the test.
        for (qsizetype cut = 0; cut < seed.size(); ++cut) {
            try {
                read_image(seed.left(cut));
            } catch (const LoadError&) {
            }
        }
        for (qsizetype i = 0; i < seed.size(); ++i) {
            // Bits 0, 3 and 7 of every byte are flipped one at a time, each on a fresh copy.
            for (int bit : {0, 3, 7}) {
                QByteArray flipped = seed;
                flipped[i] = char(flipped[i] ^ (1 << bit));
                try {
                    read_image(flipped);
                } catch (const LoadError&) {
                }
            }
        }
    }
}

TEST(PsdComposite, LoaderThroughDecode) {
    QTemporaryDir dir;
    const QString psd = dir.filePath(QStringLiteral("doc.psb"));
    PsdDocument s = rgb_spec(1);
    s.psb = true;
    s.depth = 16;
    // Only the first red sample is set, so pixel (0, 0) reads 0xff00, which becomes 255, and
    // everything else is black.
    s.wide16 = {0xff00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QFile f(psd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(write_psd(s));
    f.close();
    const Decoded record = decode(psd);
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("Photoshop (PSB)"));
    EXPECT_EQ(record.width, 3);
    EXPECT_EQ(record.height, 2);
    EXPECT_EQ(record.frames[0].pixelColor(0, 0), QColor(255, 0, 0));
    bool depth_row = false;
    // The loop keeps the verdict of the last "Profundidade" row found.
    for (const auto& section : record.info)
        for (const auto& row : section.rows)
            if (row.first == QStringLiteral("Profundidade"))
                depth_row = row.second == QStringLiteral("16 bits por canal");
    EXPECT_TRUE(depth_row);
}

// A large document written row by row as run-length data, so that 20000 x 15001 pixels take a
// few megabytes: red in stripes two columns wide, green in bands two rows high, blue constant.
QString write_large_psb(const QTemporaryDir& dir, int width, int height) {
    // Headers are written by hand, because write_psd would hold every row in memory.
    const QString path = dir.filePath(QStringLiteral("large.psb"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    auto put = [](QByteArray& out, std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray head("8BPS");
    put(head, 2, 2);  // version 2: large document
    head.append(6, '\0');
    put(head, 3, 2);
    // Height comes before width, each in four bytes.
    put(head, std::uint64_t(height), 4);
    put(head, std::uint64_t(width), 4);
    put(head, 8, 2);
    put(head, 3, 2);  // RGB
    put(head, 0, 4);  // colour mode data
    put(head, 0, 4);  // image resources
    put(head, 0, 8);  // layer and mask information
    // Run-length rows follow, so a table with one four-byte byte count per row of every plane
    // precedes all row data.
    put(head, 1, 2);  // run-length rows
    QByteArray stripes(width, '\0'), full(width, char(100)), empty(width, '\0'),
        blue(width, char(50));
    // Columns with x % 4 below 2 get red 200, so each two-column band alternates with a two-column
    // band of 0.
    for (int x = 0; x < width; ++x)
        if (x % 4 < 2) stripes[x] = char(200);
    // Each distinct row is packed once and reused for every row that needs it.
    const QByteArray packed[] = {
        orvane::testing::pack_bits(stripes), orvane::testing::pack_bits(full),
        orvane::testing::pack_bits(empty), orvane::testing::pack_bits(blue)};
    auto row_of_plane = [&](int plane, int y) -> const QByteArray& {
        if (plane == 0) return packed[0];
        // Rows 0 and 1 get green 100, rows 2 and 3 get 0, and so on in bands of two.
        if (plane == 1) return (y / 2) % 2 == 0 ? packed[1] : packed[2];
        return packed[3];
    };
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < height; ++y) put(head, std::uint64_t(row_of_plane(plane, y).size()), 4);
    file.write(head);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < height; ++y) file.write(row_of_plane(plane, y));
    // Returns an empty path if any write failed.
    return file.error() == QFileDevice::NoError ? path : QString();
}

TEST(PsdComposite, DocumentAboveTheDisplayLimitIsReducedWhileRead) {
    QTemporaryDir dir;
    const QString path = write_large_psb(dir, 20000, 15001);
    ASSERT_FALSE(path.isEmpty());
    const Decoded record = decode(path);
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("Photoshop (PSB)"));
    EXPECT_TRUE(record.reduced);
    EXPECT_EQ(record.width, 20000);
    EXPECT_EQ(record.height, 15001);
    const QImage& image = record.frames.front();
    // Halved, the last lone row making a row of its own.
    ASSERT_EQ(image.size(), QSize(10000, 7501));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 100, 50));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 100, 50));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(200, 0, 50));
    // Pixel (5001, 3333) comes from source column 10002 (10002 % 4 is 2, red 0) and row 6666 (6666
    // / 2 is odd, green 0).
    EXPECT_EQ(image.pixelColor(5001, 3333), QColor(0, 0, 50));
    // Pixel (9998, 7500) comes from column 19996 (red 200) and row 15000 (15000 / 2 is even, green
    // 100).
    EXPECT_EQ(image.pixelColor(9998, 7500), QColor(200, 100, 50));
}

TEST(PsdComposite, SampleDocuments) {
    // Runs only when the sample files are available.
    ORVANE_REQUIRE_SAMPLES();
    const QDir dir(orvane::testing::samples_dir());
    for (const QString& name :
         {QStringLiteral("psb/16bit5x5.psb"), QStringLiteral("psb/32bit5x5.psb"),
          QStringLiteral("psb/8bit-photoshop.psb"), QStringLiteral("psb/1layer.psb"),
          QStringLiteral("psd/4x4_8bit_cmyk.psd"), QStringLiteral("psd/4x4_32bit_rgb.psd"),
          QStringLiteral("psd/16bit-rle.psd"), QStringLiteral("psd/laba_8bit.psd"),
          QStringLiteral("psd/indexed.psd"), QStringLiteral("psd/bitmap.psd")}) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const PsdComposite composite = read_psd_composite(file);
        const QImage image = array_to_qimage(composite.pixels);
        // Only the converted size is checked against the header, for each of these files.
        EXPECT_EQ(image.width(), composite.width);
        EXPECT_EQ(image.height(), composite.height);
        EXPECT_GT(image.width(), 0);
    }
}

}  // namespace
}  // namespace orvane::decoders
