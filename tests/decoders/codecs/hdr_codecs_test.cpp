/*
 * Tests the OpenEXR, Radiance RGBE, JPEG-LS, JPEG XR and LERC decoders. Inputs are written with
 * the OpenEXR, CharLS and LERC libraries, built byte by byte for Radiance, or read from fixtures.
 * Each input is decoded either straight to a SampleArray by a decode_* function or through
 * decode() into a Decoded record, whose format name, Amostras row and reduced flag are then
 * checked. Several tests build 17000 x 16000 images and expect an 8500 x 8000 result that still
 * reports the original size. Mutated inputs must either decode or throw LoadError.
 */
#include <gtest/gtest.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfRgbaFile.h>
#include <Lerc_c_api.h>
#include <charls/charls.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <QColor>
#include <QDir>
#include <QTemporaryDir>

#include "decoders/array_image.h"
#include "decoders/codec_set/codec_set.h"
#include "decoders/codec_set/exr_decoder.h"
#include "decoders/codec_set/jls_decoder.h"
#include "decoders/codec_set/jxr_decoder.h"
#include "decoders/helpers/array_wire.h"
#include "decoders/codec_set/lerc_decoder.h"
#include "decoders/codec_set/rgbe_decoder.h"
#include "decoders/decode.h"
#include "decoders/load_error.h"
#include "support/test_paths.h"
#include "test_files.h"

namespace orvane::decoders {
namespace {

using testing::info_value;
using testing::write_file;

// Writes a w x h file in which every pixel is (value, value, value, alpha) and returns its path,
// so the call can sit inside decode(). A negative alpha writes RGB only and puts 1.0 in the unused
// buffer alpha. The strides are in Imf::Rgba units: 1 per column and w per row. The file is
// finished when `file` is destroyed at return.
QString write_exr(const QString& path, int w, int h, float value, float alpha = -1.0f) {
    std::vector<Imf::Rgba> pixels(std::size_t(w * h),
                                  Imf::Rgba(value, value, value, alpha < 0 ? 1.0f : alpha));
    Imf::RgbaOutputFile file(path.toLocal8Bit().constData(), w, h,
                             alpha < 0 ? Imf::WRITE_RGB : Imf::WRITE_RGBA);
    file.setFrameBuffer(pixels.data(), 1, std::size_t(w));
    file.writePixels(h);
    return path;
}

// Decodes the bytes written to a file of that name in a folder of its own.
Decoded decode_written(const QByteArray& bytes, const QString& name) {
    // The directory and its file are removed at return, after decode has read them. A failed write
    // gives a default-constructed Decoded.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!write_file(path, bytes)) return Decoded{};
    return decode(path);
}

// A uniform 0.18 grey of RGB half floats (hence float16 in the Amostras row) must show 141 in each
// channel. The record must also report its own size and format name.
TEST(OpenExr, MiddleGreyThroughTheLoaderGives141) {
    QTemporaryDir dir;
    const Decoded record =
        decode(write_exr(dir.filePath(QStringLiteral("grey.exr")), 16, 8, 0.18f));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("OpenEXR (HDR)"));
    EXPECT_EQ(record.width, 16);
    EXPECT_EQ(record.height, 8);
    EXPECT_EQ(record.frames[0].pixelColor(5, 5), QColor(141, 141, 141));
    EXPECT_EQ(info_value(record, QStringLiteral("Amostras")),
              QStringLiteral("3 canal(is), float16"));
}

// Alpha 0.25 must come out as 64 (0.25 x 255 = 63.75, rounded), while the colour keeps the 141 of
// the opaque case. Byte 3 of each pixel is alpha in Format_RGBA8888.
TEST(OpenExr, AlphaIsKeptAndNotToneMapped) {
    QTemporaryDir dir;
    const Decoded record =
        decode(write_exr(dir.filePath(QStringLiteral("a.exr")), 4, 4, 0.18f, 0.25f));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    ASSERT_EQ(record.frames[0].format(), QImage::Format_RGBA8888);
    EXPECT_EQ(record.frames[0].constScanLine(1)[3], 64);
    EXPECT_EQ(record.frames[0].constScanLine(1)[0], 141);
    EXPECT_EQ(info_value(record, QStringLiteral("Amostras")),
              QStringLiteral("4 canal(is), float16"));
}

// A 3 x 2 file with one 32-bit float Y channel holds 0 to 5 row by row. decode_exr must keep
// float32 and give shape {rows, columns} with no channel axis, so 5.0 sits at index 5.
TEST(OpenExr, FloatChannelsAndLuminance) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("y.exr"));
    Imf::Header header(3, 2);
    header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
    std::vector<float> y = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    {
        Imf::OutputFile file(path.toLocal8Bit().constData(), header);
        Imf::FrameBuffer fb;
        fb.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(y.data()), sizeof(float),
                                  3 * sizeof(float)));
        file.setFrameBuffer(fb);
        file.writePixels(2);
    }
    const SampleArray array = decode_exr(orvane::decoders::read_bytes(path));
    ASSERT_EQ(array.shape(), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(array.type(), SampleType::Float32);
    EXPECT_EQ(array.data<float>()[5], 5.0f);
}

// Writing in 16-row bands keeps the source buffer at 17000 x 16 halves instead of the whole image.
TEST(OpenExr, ImageAboveTheDisplayLimitIsReducedWhileRead) {
    // 17000 x 16000 luminance, written sixteen rows at a time: even bands of two rows hold
    // stripes of 100 columns (1 and 0), odd bands 0.25.
    const int width = 17000, height = 16000, rows = 16;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.exr"));
    {
        Imf::Header header(width, height);
        header.channels().insert("Y", Imf::Channel(Imf::HALF));
        Imf::OutputFile file(path.toLocal8Bit().constData(), header);
        std::vector<half> band(std::size_t(width) * rows);
        for (int y0 = 0; y0 < height; y0 += rows) {
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < width; ++x)
                    band[std::size_t(r) * width + x] =
                        ((y0 + r) / 2) % 2 ? 0.25f : ((x / 100) % 2 ? 0.0f : 1.0f);
            Imf::FrameBuffer fb;
            // OpenEXR finds pixel (x, y) at base + x * xStride + y * yStride, with y in file rows.
            // Moving the base back by y0 rows makes row y0 land on band[0].
            fb.insert("Y", Imf::Slice(Imf::HALF,
                                      reinterpret_cast<char*>(band.data()) -
                                          std::ptrdiff_t(y0) * width * std::ptrdiff_t(sizeof(half)),
                                      sizeof(half), sizeof(half) * width));
            file.setFrameBuffer(fb);
            file.writePixels(rows);
        }
    }
    const SampleArray a = decode_exr(orvane::decoders::read_bytes(path));
    ASSERT_EQ(a.shape(), (std::vector<std::size_t>{8000, 8500}));
    EXPECT_EQ(a.type(), SampleType::Float32);
    EXPECT_EQ(a.original_width(), 17000u);
    EXPECT_EQ(a.original_height(), 16000u);
    auto at = [&a](std::size_t y, std::size_t x) { return a.data<float>()[y * 8500 + x]; };
    // Every output pixel covers a 2 x 2 source block inside one band and one stripe, so these
    // values hold whether the reduction averages or samples. For example, (0, 50) covers columns
    // 100 and 101, the first zero stripe. (7999, 8499) covers rows 15998 and 15999, whose band
    // 7999 is odd, hence 0.25.
    EXPECT_FLOAT_EQ(at(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(0, 50), 0.0f);
    EXPECT_FLOAT_EQ(at(7998, 8449), 1.0f);
    EXPECT_FLOAT_EQ(at(7999, 8499), 0.25f);
}

// An 8 x 8 file seeds the mutations; plain text must throw LoadError.
TEST(OpenExr, BadInput) {
    QTemporaryDir dir;
    QFile f(write_exr(dir.filePath(QStringLiteral("x.exr")), 8, 8, 0.5f));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray seed = f.readAll();
    EXPECT_THROW(decode_exr(QByteArray("not an exr")), LoadError);
    testing::mutate(
        seed,
        [](const QByteArray& b) {
            try {
                decode_exr(b);
            } catch (const LoadError&) {
            }
        },
        1);
}

// Every .exr in the samples folder must decode through the chain as OpenEXR (HDR).
TEST(OpenExr, SampleFiles) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir dir(orvane::testing::samples_dir() + QStringLiteral("/exr"));
    for (const QString& name : dir.entryList({QStringLiteral("*.exr")})) {
        SCOPED_TRACE(name.toStdString());
        const Decoded record = decode(dir.filePath(name));
        EXPECT_TRUE(record.ok()) << record.error.toStdString();
        EXPECT_EQ(record.format_name, QStringLiteral("OpenEXR (HDR)"));
    }
}

// Radiance files written by hand: header, resolution line, then pixels.
QByteArray radiance(const QByteArray& resolution, const QByteArray& pixels,
                    const QByteArray& format = "32-bit_rle_rgbe") {
    return "#?RADIANCE\nFORMAT=" + format + "\n\n" + resolution + "\n" + pixels;
}

// Packs one RGBE pixel: three mantissas and the shared exponent, each cut to a char.
QByteArray quad(int r, int g, int b, int e) {
    const char q[4] = {char(r), char(g), char(b), char(e)};
    return QByteArray(q, 4);
}

TEST(Radiance, FlatAndRunLengthScanlines) {
    // 2 x 2, flat: (128, 64, 32, 129) is (128.5, 64.5, 32.5) / 128.
    const QByteArray flat =
        quad(128, 64, 32, 129) + quad(0, 0, 0, 0) + quad(255, 255, 255, 128) + quad(2, 2, 2, 3);
    const SampleArray a = decode_rgbe(radiance("-Y 2 +X 2", flat));
    ASSERT_EQ(a.shape(), (std::vector<std::size_t>{2, 2, 3}));
    const float* p = a.data<float>();
    // Values follow (m + 0.5) / 256 x 2^(e - 128), so 128 with exponent 129 gives 128.5 / 256 x 2
    // = 128.5 / 128. The array is rows x columns x 3 floats, so p[3] is the second pixel's red and
    // p[6] the third pixel's red.
    EXPECT_FLOAT_EQ(p[0], 128.5f / 128.0f);
    EXPECT_FLOAT_EQ(p[1], 64.5f / 128.0f);
    EXPECT_EQ(p[3], 0.0f);  // exponent 0 is black
    EXPECT_FLOAT_EQ(p[6], 255.5f / 256.0f);

    // New-style run-length: 8 pixels, each component one run or one literal block.
    QByteArray rle("\x02\x02\x00\x08", 4);
    rle += QByteArray("\x88\x0a", 2);                              // R: 8 x 10
    rle += QByteArray("\x08\x01\x02\x03\x04\x05\x06\x07\x08", 9);  // G: literals 1..8
    rle += QByteArray("\x84\x00\x84\x7f", 4);                      // B: 4 x 0, 4 x 127
    rle += QByteArray("\x88\x81", 2);                              // E: 8 x 129
    // After the marker bytes and the width 8, all eight reds come first, then greens, blues and
    // exponents. A count byte above 128 repeats the next byte (count - 128) times; a count of 128
    // or less is followed by that many literals.
    const SampleArray b = decode_rgbe(radiance("-Y 1 +X 8", rle));
    const float* q = b.data<float>();
    // All three checks use exponent 129, hence the division by 128. q[3 * 7 + 1] is pixel 7's
    // green, the literal 8. q[3 * 5 + 2] is pixel 5's blue, inside the run of 127.
    EXPECT_FLOAT_EQ(q[0], 10.5f / 128.0f);
    EXPECT_FLOAT_EQ(q[3 * 7 + 1], 8.5f / 128.0f);
    EXPECT_FLOAT_EQ(q[3 * 5 + 2], 127.5f / 128.0f);

    // Old-style run: (1, 1, 1, 3) repeats the previous pixel three times.
    const SampleArray c =
        decode_rgbe(radiance("-Y 1 +X 4", quad(50, 50, 50, 128) + quad(1, 1, 1, 3)));
    // The run adds three copies of the first pixel, filling the width of 4. Index 9 is the last
    // copy's red: 50.5 / 256 at exponent 128.
    EXPECT_FLOAT_EQ(c.data<float>()[9], 50.5f / 256.0f);
}

// One new-style run-length scanline whose every component is a run of `run` pixels of one
// quadruple or the other, alternating.
QByteArray rle_scanline(int width, int run, const QByteArray& a, const QByteArray& b) {
    QByteArray line("\x02\x02", 2);
    // The width follows the two marker bytes, high byte first.
    line.append(char(width >> 8)).append(char(width & 0xff));
    for (int c = 0; c < 4; ++c)
        for (int x = 0, n = 0; x < width; x += run, ++n)
            line.append(char(128 + std::min(run, width - x))).append((n % 2 ? b : a)[c]);
    return line;
}

TEST(Radiance, ImageAboveTheDisplayLimitIsReducedWhileRead) {
    // 17000 x 16000: even bands of two rows hold stripes of 100 columns, odd bands one grey.
    const int width = 17000, height = 16000;
    const QByteArray stripes = rle_scanline(width, 100, quad(128, 64, 32, 129), quad(0, 0, 0, 0));
    const QByteArray grey = rle_scanline(width, 100, quad(64, 64, 64, 128), quad(64, 64, 64, 128));
    QByteArray bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16000 +X 17000\n";
    // Each scanline is 4 header bytes plus 4 components x 170 runs x 2 bytes, 1364 bytes in all.
    // The 16000 rows add about 21.8 MB.
    bytes.reserve(bytes.size() + qsizetype(height) * stripes.size());
    // Rows go in pairs: rows 0-1 get stripes, rows 2-3 grey, and so on.
    for (int y = 0; y < height; ++y) bytes += (y / 2) % 2 == 0 ? stripes : grey;

    const SampleArray a = decode_rgbe(bytes);
    ASSERT_EQ(a.shape(), (std::vector<std::size_t>{8000, 8500, 3}));
    EXPECT_EQ(a.original_width(), 17000u);
    EXPECT_EQ(a.original_height(), 16000u);
    auto at = [&a](std::size_t y, std::size_t x, std::size_t c) {
        return a.data<float>()[(y * 8500 + x) * 3 + c];
    };
    // Output (y, x) covers source rows 2y to 2y+1 and columns 2x to 2x+1. (0, 49) falls in the
    // first run, (0, 50) in the first zero run, and (1, 0) in a grey band of 64 at exponent 128.
    EXPECT_FLOAT_EQ(at(0, 0, 0), 128.5f / 128.0f);
    EXPECT_FLOAT_EQ(at(0, 49, 1), 64.5f / 128.0f);
    EXPECT_FLOAT_EQ(at(0, 50, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(7998, 8499, 2), 0.0f);  // column 16999 lies in an odd stripe
    EXPECT_FLOAT_EQ(at(7999, 4321, 1), 64.5f / 256.0f);
    EXPECT_FLOAT_EQ(at(1, 0, 0), 64.5f / 256.0f);
}

// The resolution line names the outer axis first, and each sign gives that axis's direction in
// file order. '+Y 2 +X 2' fills the bottom row first, so the first pixel lands at index 2. '-X 2
// +Y 2' starts at the right column and rises, so it lands at x 1, y 1, which is index 3 in a width
// of 2.
TEST(Radiance, Orientations) {
    // Three pixels written in file order with red 10, 20, 30 (one per value of the exponent 128).
    const QByteArray px =
        quad(10, 0, 0, 128) + quad(20, 0, 0, 128) + quad(30, 0, 0, 128) + quad(40, 0, 0, 128);
    struct Case {
        const char* resolution;
        int width, height;
        int first_at;  // index (y * width + x) where the first file pixel lands
    };
    const Case cases[] = {
        {"-Y 2 +X 2", 2, 2, 0},  // standard: top-left first
        {"+Y 2 +X 2", 2, 2, 2},  // bottom-up
        {"-Y 2 -X 2", 2, 2, 1},  // right to left
        {"-X 2 +Y 2", 2, 2, 3},  // column-major from the right, bottom first
        {"+X 4 -Y 1", 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        const SampleArray a = decode_rgbe(radiance(c.resolution, px));
        ASSERT_EQ(a.shape()[1], std::size_t(c.width));
        ASSERT_EQ(a.shape()[0], std::size_t(c.height));
        // The first file pixel's red, 10 at exponent 128, is 10.5 / 256 wherever it lands.
        EXPECT_FLOAT_EQ(a.data<float>()[c.first_at * 3], 10.5f / 256.0f);
    }
}

TEST(Radiance, XyzIsConvertedAndHeadersWithoutMagicAreRead) {
    const SampleArray xyz =
        decode_rgbe(radiance("-Y 1 +X 1", quad(128, 128, 128, 129), "32-bit_rle_xyze"));
    // Equal X, Y, Z is slightly pink in sRGB primaries: red above blue above green is not assumed,
    // only that it differs from the grey an RGBE file would give.
    EXPECT_NE(xyz.data<float>()[0], xyz.data<float>()[1]);
    // This header has no '#?' first line and begins directly with a variable, yet must still be
    // read.
    const SampleArray plain =
        decode_rgbe("GAMMA=1\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n" + quad(64, 64, 64, 128));
    EXPECT_FLOAT_EQ(plain.data<float>()[0], 64.5f / 256.0f);
}

TEST(Radiance, BadInput) {
    const struct {
        QByteArray bytes;
    } bad[] = {
        {radiance("-Y 2 +X 2", quad(1, 2, 3, 128))},            // pixels missing
        {radiance("-Y 0 +X 2", QByteArray())},                  // empty
        {radiance("-Y 2 -Y 2", quad(1, 2, 3, 128))},            // same axis twice
        {radiance("-Y 300000 +X 300000", quad(1, 2, 3, 128))},  // far beyond the data
        {radiance("-Y 1 +X 1", quad(1, 2, 3, 128), "32-bit_rle_abcd")},
        {QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n")},          // no blank line
        {radiance("-Y 1 +X 2", quad(1, 1, 1, 2) + quad(1, 2, 3, 4))},  // run before any pixel
    };
    // Each input must throw LoadError; a failure prints its first 60 bytes.
    for (const auto& c : bad)
        EXPECT_THROW(decode_rgbe(c.bytes), LoadError) << c.bytes.left(60).toStdString();

    QByteArray rle("\x02\x02\x00\x08", 4);
    rle += QByteArray("\x88\x0a\x08\x01\x02\x03\x04\x05\x06\x07\x08\x84\x00\x84\x7f\x88\x81", 17);
    // Two new-style scanlines and a column-major file seed the mutations, so both the run-length
    // and the transposed paths get damaged input.
    for (const QByteArray& seed : {radiance("-Y 2 +X 8", rle + rle),
                                   radiance("-X 2 +Y 2", quad(10, 0, 0, 128).repeated(4))}) {
        testing::mutate(seed, [](const QByteArray& b) {
            try {
                decode_rgbe(b);
            } catch (const LoadError&) {
            }
        });
    }
}

// Each .hdr sample must decode through the chain with three float32 channels.
TEST(Radiance, SampleFilesThroughTheChain) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir dir(orvane::testing::samples_dir() + QStringLiteral("/hdr"));
    for (const QString& name : dir.entryList({QStringLiteral("*.hdr")})) {
        SCOPED_TRACE(name.toStdString());
        const Decoded record = decode(dir.filePath(name));
        ASSERT_TRUE(record.ok()) << record.error.toStdString();
        EXPECT_EQ(record.format_name, QStringLiteral("Radiance HDR"));
        EXPECT_EQ(info_value(record, QStringLiteral("Amostras")),
                  QStringLiteral("3 canal(is), float32"));
    }
}

// Encodes one component of the given bit depth with CharLS into a buffer of the encoder's
// estimated size, then keeps only the bytes written.
QByteArray encode_jls(const std::vector<std::uint16_t>& samples, int w, int h, int bits) {
    charls::jpegls_encoder encoder;
    encoder.frame_info({std::uint32_t(w), std::uint32_t(h), bits, 1});
    std::vector<std::byte> out(encoder.estimated_destination_size());
    encoder.destination(out);
    const std::size_t size = encoder.encode(samples);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(size));
}

// 16-bit samples keep their high byte when shown, so 0x12ff gives 0x12. 12-bit samples are scaled
// to full range: 2048 x 255 / 4095 = 127.5, shown as 128.
TEST(JpegLs, SixteenBitsShowTheirHighBytesAndTwelveBitsAreStretched) {
    const SampleArray wide = decode_jls(encode_jls({0x0000, 0x12ff, 0xab00, 0xffff}, 2, 2, 16));
    EXPECT_EQ(wide.type(), SampleType::UInt16);
    const QImage image = array_to_qimage(wide);
    EXPECT_EQ(qGray(image.pixel(1, 0)), 0x12);
    EXPECT_EQ(qGray(image.pixel(0, 1)), 0xab);

    // 12-bit data: 4095 is white, not 15.
    const QImage twelve = array_to_qimage(decode_jls(encode_jls({0, 4095, 2048, 1}, 2, 2, 12)));
    EXPECT_EQ(qGray(twelve.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(twelve.pixel(0, 1)), 128);
}

TEST(JpegLs, ImageAboveTheDisplayLimitIsReducedAfterDecoding) {
    // 17000 x 16000 grey: even bands of two rows hold stripes of 100 columns (200 and 0), odd
    // bands 60.
    const std::uint32_t width = 17000, height = 16000;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] = (y / 2) % 2 ? 60 : ((x / 100) % 2 ? 0 : 200);
    charls::jpegls_encoder encoder;
    encoder.frame_info({width, height, 8, 1});
    std::vector<std::byte> out(encoder.estimated_destination_size());
    encoder.destination(out);
    const std::size_t size = encoder.encode(pixels);
    pixels = {};
    const QByteArray file(reinterpret_cast<const char*>(out.data()), qsizetype(size));
    out = {};
    {
        const SampleArray a = decode_jls(file);
        ASSERT_EQ(a.shape(), (std::vector<std::size_t>{8000, 8500}));
        EXPECT_EQ(a.type(), SampleType::UInt8);
        auto at = [&a](std::size_t y, std::size_t x) {
            return a.data<std::uint8_t>()[y * 8500 + x];
        };
        // These are the points of the OpenEXR test, with 200, 0 and 60 in place of 1, 0 and 0.25.
        EXPECT_EQ(at(0, 0), 200);
        EXPECT_EQ(at(0, 50), 0);
        EXPECT_EQ(at(7998, 8449), 200);
        EXPECT_EQ(at(7999, 8499), 60);
    }

    // Through the chain the record is marked reduced and gives the file's own size.
    const Decoded record = decode_written(file, QStringLiteral("large.jls"));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_TRUE(record.reduced);
    EXPECT_EQ(record.width, 17000);
    EXPECT_EQ(record.height, 16000);
    EXPECT_EQ(record.frames.first().size(), QSize(8500, 8000));
}

// pack_array and unpack_array carry shape, type and original size as bytes. A reduced array must
// keep its 5 x 4 original size. An array never given an original size must not read back as
// reduced.
TEST(JpegXr, HelperAnswerKeepsTheSizeOfAReducedImage) {
    SampleArray reduced({2, 3}, SampleType::UInt8);
    reduced.set_original_size(5, 4);
    const SampleArray back = unpack_array(pack_array(reduced));
    EXPECT_EQ(back.shape(), reduced.shape());
    EXPECT_EQ(back.original_width(), 5u);
    EXPECT_EQ(back.original_height(), 4u);
    EXPECT_FALSE(unpack_array(pack_array(SampleArray({2, 3}, SampleType::UInt8))).reduced());
    // An original size smaller than the array, or given in one direction only, is refused.
    for (const auto& [width, height] : {std::pair{2, 4}, std::pair{5, 0}}) {
        SampleArray bad({2, 3}, SampleType::UInt8);
        bad.set_original_size(std::size_t(width), std::size_t(height));
        EXPECT_THROW(unpack_array(pack_array(bad)), LoadError) << width << " x " << height;
    }
    // A shape the bytes do not hold is refused; so is a cut answer.
    QByteArray huge = pack_array(SampleArray({2, 3}, SampleType::Float64));
    huge[20 + 4] = 1;  // 2 rows become 2^32 + 2
    EXPECT_THROW(unpack_array(huge), LoadError);
    const QByteArray whole = pack_array(SampleArray({2, 3}, SampleType::UInt16));
    // Losing the last byte, or keeping only the first 30, must also throw.
    EXPECT_THROW(unpack_array(whole.chopped(1)), LoadError);
    EXPECT_THROW(unpack_array(whole.left(30)), LoadError);
}

// blocks.jxr: 64 x 48 in 16 x 16 blocks of one colour (column c, row r: 40 + 60 c, 30 + 80 r,
// 200 - 50 c). Above a pixel limit the helper decodes at a reduced resolution of the format and
// averages the rest, keeping the image's own size.
TEST(JpegXr, AboveThePixelLimitTheImageIsDecodedReduced) {
    const QByteArray file =
        read_bytes(orvane::testing::fixture(QStringLiteral("codecs/blocks.jxr")));
    const auto block = [](int c, int r) { return QColor(40 + 60 * c, 30 + 80 * r, 200 - 50 * c); };
    struct Probe {
        QPoint at;
        QColor colour;
    };
    // The limits are pixel counts. 3072 is exactly 64 x 48, and each smaller limit admits its
    // expected size of 768, 192, 12 or 24 pixels.
    const struct {
        std::uint64_t limit;
        QSize size;
        std::vector<Probe> probes;
    } cases[] = {
        // Within the limit: every pixel as stored.
        {3072, {64, 48}, {{{0, 0}, block(0, 0)}, {{63, 47}, block(3, 2)}, {{17, 16}, block(1, 1)}}},
        // Factor 2: decoded whole, averaged in 2 x 2 blocks as it streams.
        {1000, {32, 24}, {{{0, 0}, block(0, 0)}, {{31, 23}, block(3, 2)}, {{8, 8}, block(1, 1)}}},
        // Factors 4 and 16: the format's own quarter and sixteenth.
        {200, {16, 12}, {{{4, 0}, block(1, 0)}, {{15, 11}, block(3, 2)}}},
        {12, {4, 3}, {{{0, 0}, block(0, 0)}, {{1, 2}, block(1, 2)}, {{3, 1}, block(3, 1)}}},
        // Factor 11: the quarter, then 3 x 3 blocks (a little smaller than the factor asks); a
        // block across two colours is their average.
        {30,
         {6, 4},
         {{{0, 0}, block(0, 0)},
          {{5, 3}, block(3, 2)},
          {{1, 0}, QColor(80, 30, 167)},
          {{0, 1}, QColor(40, 83, 200)}}},
    };
    // In the 6 x 4 case, pixel (1, 0) averages quarter columns 3 to 5: one from block 0 and two
    // from block 1. That gives red (40 + 2 x 100) / 3 = 80 and blue (200 + 2 x 150) / 3 = 166.7,
    // shown as 167. Pixel (0, 1) mixes rows the same way, giving green (30 + 2 x 110) / 3 = 83.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const SampleArray array = decode_jxr(file, c.limit);
        const QImage image = array_to_qimage(array);
        ASSERT_EQ(image.size(), c.size);
        // reduced() must be set exactly when the size differs from 64 x 48, and the original size
        // is then reported.
        EXPECT_EQ(array.reduced(), c.size != QSize(64, 48));
        if (array.reduced()) {
            EXPECT_EQ(array.original_width(), 64u);
            EXPECT_EQ(array.original_height(), 48u);
        }
        for (const Probe& probe : c.probes)
            EXPECT_EQ(image.pixelColor(probe.at).rgb(), probe.colour.rgb())
                << probe.at.x() << ", " << probe.at.y();
    }
}

// 17000 x 16000 grey quadrants (40, 200 / 120, 250), strongly quantised: through the chain the
// record is marked reduced, shows half the size and reports the file's own.
TEST(JpegXr, ImageAboveTheDisplayLimitIsShownReduced) {
    // qUncompress returns an empty array for input not in its format, which the next assert
    // catches.
    const QByteArray file =
        qUncompress(read_bytes(orvane::testing::fixture(QStringLiteral("codecs/big_grey.jxr.z"))));
    ASSERT_FALSE(file.isEmpty());
    const Decoded record = decode_written(file, QStringLiteral("big.jxr"));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_TRUE(record.reduced);
    EXPECT_EQ(QSize(record.width, record.height), QSize(17000, 16000));
    const QImage& frame = record.frames.first();
    ASSERT_EQ(frame.size(), QSize(8500, 8000));
    EXPECT_EQ(record.format_name, QStringLiteral("JPEG XR"));
    const struct {
        QPoint at;
        int level;
    } quadrants[] = {
        {{2000, 2000}, 40}, {{6500, 2000}, 200}, {{2000, 6000}, 120}, {{6500, 6000}, 250}};
    for (const auto& q : quadrants)
        EXPECT_NEAR(qGray(frame.pixel(q.at)), q.level, 4) << q.at.x() << ", " << q.at.y();
}

// A four-byte input must throw LoadError, and a 3 x 3 8-bit image seeds the mutations. Without a
// samples folder the test returns early instead of skipping. The two interleave variants of the
// same 16-bit file must decode to identical bytes.
TEST(JpegLs, BadInputAndSamples) {
    EXPECT_THROW(decode_jls(QByteArray("\xff\xd8\xff\xf7", 4)), LoadError);
    testing::mutate(encode_jls({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3, 8), [](const QByteArray& b) {
        try {
            decode_jls(b);
        } catch (const LoadError&) {
        }
    });
    if (orvane::testing::samples_dir().isEmpty()) return;
    const QDir dir(orvane::testing::samples_dir() + QStringLiteral("/jls"));
    const SampleArray line =
        decode_jls(read_bytes(dir.filePath(QStringLiteral("16bit_3x2_rgb_interleave_line.jls"))));
    const SampleArray sample =
        decode_jls(read_bytes(dir.filePath(QStringLiteral("16bit_3x2_rgb_interleave_sample.jls"))));
    ASSERT_EQ(line.byte_size(), sample.byte_size());
    EXPECT_EQ(std::memcmp(line.bytes(), sample.bytes(), line.byte_size()), 0);
    const Decoded record = decode(dir.filePath(QStringLiteral("t8c0e0.jls")));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("JPEG-LS"));
}

// grad.jxr must give the same 16 x 12 corners as the JPEG 2000 fixtures, and a four-byte input
// must throw. The sample table pins the Amostras row for each file.
TEST(JpegXr, LosslessFixtureAndSamples) {
    const SampleArray a =
        decode_jxr(read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad.jxr"))));
    const QImage image = array_to_qimage(a);
    ASSERT_EQ(image.size(), QSize(16, 12));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(15, 11), QColor(240, 220, 128));
    EXPECT_THROW(decode_jxr(QByteArray("II\xbc\x01", 4)), LoadError);
    testing::mutate(
        read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad.jxr"))),
        [](const QByteArray& b) {
            try {
                decode_jxr(b);
            } catch (const LoadError&) {
            }
        },
        1);  // each run starts the helper program

    if (orvane::testing::samples_dir().isEmpty()) return;
    const QDir dir(orvane::testing::samples_dir() + QStringLiteral("/jxr"));
    const struct {
        const char* name;
        const char* amostras;
    } cases[] = {
        {"testcard_gray16.jxr", "1 canal(is), uint16"},
        {"testcard_mono.jxr", "1 canal(is), bool"},
        {"testcard_cmyk8.jxr", "3 canal(is), uint8"},
        {"testcard_rgba8.jxr", "4 canal(is), uint8"},
        {"testcard_rgb16.jxr", "4 canal(is), uint16"},
        {"orientation6.jxr", "3 canal(is), uint8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded record = decode(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(record.ok()) << record.error.toStdString();
        EXPECT_EQ(record.format_name, QStringLiteral("JPEG XR"));
        EXPECT_EQ(info_value(record, QStringLiteral("Amostras")), QString::fromLatin1(c.amostras));
    }
}

// The float blob must decode to 2 rows x 3 columns of float32. The byte blob holds three values
// per pixel (nDim 3) over 2 x 2 pixels and gains a trailing channel axis; pixel (1, 0) is its
// second triple, pure green. The mutations reuse the float blob.
TEST(Lerc, FloatAndMultiValueBlobs) {
    std::vector<float> values = {0.0f, 0.5f, 1.0f, 2.5f, -1.0f, 7.0f};
    std::vector<unsigned char> blob(4096);
    unsigned int size = 0;
    ASSERT_EQ(lerc_encode(values.data(), 6, 1, 3, 2, 1, 0, nullptr, 0.0, blob.data(),
                          unsigned(blob.size()), &size),
              0u);
    const QByteArray bytes(reinterpret_cast<const char*>(blob.data()), qsizetype(size));
    const SampleArray a = decode_lerc(bytes);
    ASSERT_EQ(a.shape(), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(a.type(), SampleType::Float32);
    EXPECT_EQ(a.data<float>()[5], 7.0f);

    std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    ASSERT_EQ(lerc_encode(rgb.data(), 1, 3, 2, 2, 1, 0, nullptr, 0.0, blob.data(),
                          unsigned(blob.size()), &size),
              0u);
    const SampleArray b =
        decode_lerc(QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(size)));
    ASSERT_EQ(b.shape(), (std::vector<std::size_t>{2, 2, 3}));
    EXPECT_EQ(array_to_qimage(b).pixelColor(1, 0), QColor(0, 255, 0));

    testing::mutate(
        bytes,
        [](const QByteArray& m) {
            try {
                decode_lerc(m);
            } catch (const LoadError&) {
            }
        },
        2);
}

}  // namespace
}  // namespace orvane::decoders
