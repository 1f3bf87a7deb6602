#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <zlib.h>
#include <zstd.h>
#include <QColor>
#include <QDir>

#include "decoders/array_image.h"
#include "decoders/codec_set/bcn_blocks.h"
#include "decoders/codec_set/codec_set.h"
#include "decoders/codec_set/dds_decoder.h"
#include "decoders/codec_set/ktx_decoder.h"
#include "decoders/decode.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "support/test_paths.h"
#include "test_files.h"

namespace orvane::decoders {
namespace {

// Builds a 16-byte BPTC block bit by bit, least significant bit first.
struct BlockWriter {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(16, 0);
    int pos = 0;
    void put(int value, int bits) {
        for (int i = 0; i < bits; ++i, ++pos)
            if (value & (1 << i)) bytes[std::size_t(pos >> 3)] |= std::uint8_t(1 << (pos & 7));
    }
};

QImage bcn_image(const std::vector<std::uint8_t>& block, BcnFormat format, int w = 4, int h = 4) {
    return array_to_qimage(
        decode_bcn(block.data(), block.size(), std::size_t(w), std::size_t(h), format));
}

TEST(BcnBlocks, Bc1FourAndThreeColourModes) {
    // c0 = pure red (0xf800) > c1 = pure blue (0x001f): four colours. Indices: texel 0 -> 0,
    // texel 1 -> 1, texel 2 -> 2 (2/3 red), texel 3 -> 3 (1/3 red).
    const QImage four = bcn_image({0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0}, BcnFormat::BC1);
    EXPECT_EQ(four.pixelColor(0, 0), QColor(255, 0, 0, 255));
    EXPECT_EQ(four.pixelColor(1, 0), QColor(0, 0, 255, 255));
    EXPECT_EQ(four.pixelColor(2, 0), QColor(170, 0, 85, 255));
    EXPECT_EQ(four.pixelColor(3, 0), QColor(85, 0, 170, 255));
    // c0 <= c1: three colours and transparent black at index 3.
    const QImage three = bcn_image({0x1f, 0x00, 0x00, 0xf8, 0xe4, 0, 0, 0}, BcnFormat::BC1);
    EXPECT_EQ(three.pixelColor(2, 0), QColor(127, 0, 127, 255));
    EXPECT_EQ(three.pixelColor(3, 0).alpha(), 0);
}

TEST(BcnBlocks, Bc2Bc3Bc4Bc5) {
    std::vector<std::uint8_t> bc2(16, 0);
    bc2[0] = 0xf0;  // texel 0 alpha 0, texel 1 alpha 15
    bc2[8] = 0xff;
    bc2[9] = 0xff;  // white colour endpoint
    const QImage a = bcn_image(bc2, BcnFormat::BC2);
    EXPECT_EQ(a.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(a.pixelColor(1, 0).alpha(), 255);

    // BC4: endpoints 200 and 100, index 1 everywhere -> 100; index 2 -> (6*200 + 100) / 7.
    std::vector<std::uint8_t> bc4 = {200, 100, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24};
    const QImage grey = bcn_image(bc4, BcnFormat::BC4U);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(grey.pixel(0, 0)), 100);
    bc4[2] = 0x02;  // texel 0 -> index 2
    EXPECT_EQ(qGray(bcn_image(bc4, BcnFormat::BC4U).pixel(0, 0)), 185);

    std::vector<std::uint8_t> bc3(16, 0);
    bc3[0] = 77;  // alpha endpoints 77, 77: every index 0 gives 77
    bc3[1] = 77;
    EXPECT_EQ(bcn_image(bc3, BcnFormat::BC3).pixelColor(3, 3).alpha(), 77);

    std::vector<std::uint8_t> bc5 = {10, 10, 0, 0, 0, 0, 0, 0, 240, 240, 0, 0, 0, 0, 0, 0};
    const QImage rg = bcn_image(bc5, BcnFormat::BC5U);
    ASSERT_EQ(rg.format(), QImage::Format_RGB888);
    EXPECT_EQ(rg.pixelColor(2, 2), QColor(10, 240, 0));
}

TEST(BcnBlocks, Bc7Mode6SolidBlock) {
    // Mode 6: bit 6 set; 7-bit endpoints R, G, B, A for two endpoints, one p-bit each, 4-bit
    // indices. Both endpoints 0x7f with p-bit 1 give 255; all indices 0.
    BlockWriter w;
    w.put(1 << 6, 7);
    const int endpoints[4][2] = {{0x40, 0x7f}, {0x10, 0x10}, {0x00, 0x7f}, {0x7f, 0x7f}};
    for (const auto& e : endpoints) {
        w.put(e[0], 7);
        w.put(e[1], 7);
    }
    w.put(1, 1);  // p-bit of endpoint 0
    w.put(1, 1);  // p-bit of endpoint 1
    // Texel 0 (anchor, 3 bits): index 0; texel 1: index 15 (endpoint 1); the rest index 0.
    w.put(0, 3);
    w.put(15, 4);
    const QImage image = bcn_image(w.bytes, BcnFormat::BC7);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(129, 33, 1, 255));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(255, 33, 255, 255));
    // A reserved mode (first byte 0) decodes to transparent black.
    EXPECT_EQ(bcn_image(std::vector<std::uint8_t>(16, 0), BcnFormat::BC7).pixelColor(1, 1).alpha(),
              0);
}

TEST(BcnBlocks, PartialBlocksAndShortData) {
    const std::vector<std::uint8_t> blocks(8 * 4, 0xff);
    EXPECT_EQ(bcn_image(blocks, BcnFormat::BC1, 5, 6).size(), QSize(5, 6));  // 2 x 2 blocks
    EXPECT_THROW(bcn_image(blocks, BcnFormat::BC1, 9, 6), LoadError);        // needs 3 x 2
}

// The level Pillow shows for a half float: clamped to 0..1, times 255, truncated.
int pillow_level(std::uint16_t half) {
    return int(std::uint8_t(std::clamp(half_to_float(half), 0.0f, 1.0f) * 255.0f));
}

// Compares a decoded BC6H texture with Pillow's decoding of the same file, over the blocks that
// `compared` accepts by their first byte. Pillow interpolates the endpoints without the rounding
// term, so its half float may be one step lower than the exact one: that level is accepted too.
void expect_pillow_levels(const QString& dds, const QString& png,
                          const std::function<bool(std::uint8_t)>& compared) {
    SCOPED_TRACE(dds.toStdString());
    const QByteArray file = read_bytes(dds);
    const SampleArray a = decode_dds(file);
    const QImage reference(png);
    const int width = reference.width(), height = reference.height();
    ASSERT_GT(width, 0);
    ASSERT_EQ(a.type(), SampleType::Float16);
    ASSERT_EQ(a.shape(), (std::vector<std::size_t>{std::size_t(height), std::size_t(width), 3}));
    const std::uint16_t* h = a.data<std::uint16_t>();
    const int data_start = 4 + 124 + 20;  // magic, header, DX10 header
    int mismatches = 0, blocks = 0;
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            const int block = by * (width / 4) + bx;
            if (!compared(std::uint8_t(file[data_start + block * 16]))) continue;
            ++blocks;
            for (int y = by * 4; y < by * 4 + 4; ++y) {
                for (int x = bx * 4; x < bx * 4 + 4; ++x) {
                    const QRgb want = reference.pixel(x, y);
                    const int expected[3] = {qRed(want), qGreen(want), qBlue(want)};
                    for (int c = 0; c < 3; ++c) {
                        const std::uint16_t half = h[(y * width + x) * 3 + c];
                        const int got = pillow_level(half);
                        const bool one_step_lower =
                            half > 0 && half < 0x8000 && pillow_level(half - 1) == expected[c];
                        if (got != expected[c] && !one_step_lower && ++mismatches <= 5)
                            ADD_FAILURE() << "texel " << x << "," << y << " channel " << c << ": "
                                          << got << " (half " << half_to_float(half)
                                          << "), expected " << expected[c];
                    }
                }
            }
        }
    }
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(mismatches, 0);
}

TEST(BcnBlocks, Bc6hMatchesAnIndependentDecoder) {
    // Pseudo-random blocks, seven of every mode number (the fourteen modes and the four reserved
    // ones), checked against Pillow's decoding. Unsigned: every block.
    const QString fixtures = orvane::testing::fixture(QStringLiteral("codecs/"));
    expect_pillow_levels(fixtures + "bc6h_random.dds", fixtures + "bc6h_random.png",
                         [](std::uint8_t) { return true; });
    // Signed: the modes without differences from the first endpoint (mode bits 11110 and 00011)
    // and the reserved ones. Pillow 9.4 does not sign-extend the endpoints rebuilt from
    // differences, so its signed output of the other modes is no reference.
    expect_pillow_levels(fixtures + "bc6h_random_signed.dds", fixtures + "bc6h_random_signed.png",
                         [](std::uint8_t first) {
                             const int mode = first & 31;
                             return (first & 3) >= 2 &&
                                    (mode == 30 || mode == 3 || ((mode & 3) == 3 && mode >= 19));
                         });
}

TEST(BcnBlocks, Bc6hSignedDifferencesAreSignExtended) {
    // Mode 00111 (one subset, an 11-bit endpoint and 9-bit differences): w = -5, x = w + 3 = -2
    // in every channel. Index 0 gives w, index 15 gives x; both negative. Unquantized to 16 bits,
    // -5 is -176 and -2 is -80; scaled by 31/32 and written sign and magnitude: 0x80aa, 0x804d.
    for (const int index : {0, 15}) {
        BlockWriter w;
        w.put(7, 5);
        for (int c = 0; c < 3; ++c) w.put(-5, 10);
        for (int c = 0; c < 3; ++c) {
            w.put(3, 9);
            w.put(-5 >> 10, 1);
        }
        w.put(index, 3);
        for (int t = 1; t < 16; ++t) w.put(index, 4);
        const SampleArray a = decode_bcn(w.bytes.data(), 16, 4, 4, BcnFormat::BC6HS);
        // Texel 0 stores its index with one bit less, so 15 is 7 there: weight 30 of 64,
        // (-176 * 34 - 80 * 30 + 32) >> 6 = -131, written 0x807e.
        for (std::size_t i = 0; i < 48; ++i) {
            const std::uint16_t want = index == 0 ? 0x80aa : i < 3 ? 0x807e : 0x804d;
            ASSERT_EQ(a.data<std::uint16_t>()[i], want) << i;
        }
        // The same bits read as unsigned: w = 2043 of 2047 and x = (2043 + 3) & 2047 = 2046.
        const SampleArray u = decode_bcn(w.bytes.data(), 16, 4, 4, BcnFormat::BC6HU);
        EXPECT_GT(half_to_float(u.data<std::uint16_t>()[0]), 30000.0f);
    }
    // A block of a reserved mode (bits 10011) is black; short data fails.
    std::vector<std::uint8_t> reserved(16, 0xff);
    reserved[0] = 0x13;
    const SampleArray black = decode_bcn(reserved.data(), 16, 4, 4, BcnFormat::BC6HU);
    EXPECT_TRUE(std::all_of(black.data<std::uint16_t>(), black.data<std::uint16_t>() + 48,
                            [](std::uint16_t v) { return v == 0; }));
    EXPECT_THROW(decode_bcn(reserved.data(), 16, 8, 4, BcnFormat::BC6HS), LoadError);
}

TEST(Dds, FixturesAndSamples) {
    const QImage rgb = array_to_qimage(
        decode_dds(read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad_rgb.dds")))));
    ASSERT_EQ(rgb.size(), QSize(16, 12));
    EXPECT_EQ(rgb.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(rgb.pixelColor(15, 11), QColor(240, 220, 128));
    const QImage dxt1 = array_to_qimage(
        decode_dds(read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad_dxt1.dds")))));
    ASSERT_EQ(dxt1.size(), QSize(16, 12));
    EXPECT_NEAR(dxt1.pixelColor(15, 11).red(), 240, 24);
    EXPECT_NEAR(dxt1.pixelColor(15, 11).green(), 220, 24);

    if (orvane::testing::samples_dir().isEmpty()) return;
    const QDir dir(orvane::testing::samples_dir() + QStringLiteral("/dds"));
    for (const QString& name :
         {QStringLiteral("DXGI_FORMAT_BC7_UNORM_SRGB.dds"), QStringLiteral("bc5_unorm.dds"),
          QStringLiteral("bc6h.dds"), QStringLiteral("bc7-argb-8bpp_MipMaps-1.dds"),
          QStringLiteral("dxt5-argb-8bbp-interpolatedalpha_MipMaps-1.dds")}) {
        SCOPED_TRACE(name.toStdString());
        Decoded record;
        record.path = dir.filePath(name);
        load_dds_codec(record, {});
        ASSERT_EQ(record.frames.size(), 1);
        EXPECT_EQ(record.format_name, QStringLiteral("DirectDraw Surface"));
    }
}

TEST(Dds, BadInput) {
    const QByteArray seed =
        read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad_dxt1.dds")));
    QByteArray huge = seed;
    const char dims[8] = {char(0xe0), char(0x93), 0x04, 0,
                          char(0xe0), char(0x93), 0x04, 0};  // 300000 x 300000
    huge.replace(12, 8, QByteArray(dims, 8));
    EXPECT_THROW(decode_dds(huge), LoadError);
    EXPECT_THROW(decode_dds(QByteArray("DDS ")), LoadError);
    for (const QByteArray& s :
         {seed, read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad_rgb.dds")))}) {
        testing::mutate(s, [](const QByteArray& b) {
            try {
                decode_dds(b);
            } catch (const LoadError&) {
            }
        });
    }
}

// KTX 1 and KTX2 containers written by hand around given level data.
void put32(QByteArray& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
}
void put64(QByteArray& b, std::uint64_t v) {
    put32(b, std::uint32_t(v));
    put32(b, std::uint32_t(v >> 32));
}

QByteArray ktx1(std::uint32_t type, std::uint32_t format, std::uint32_t internal, int w, int h,
                const QByteArray& level) {
    QByteArray b("\xabKTX 11\xbb\r\n\x1a\n", 12);
    for (std::uint32_t v : {0x04030201u, type, 1u, format, internal, format, std::uint32_t(w),
                            std::uint32_t(h), 0u, 0u, 1u, 1u, 0u})
        put32(b, v);
    put32(b, std::uint32_t(level.size()));
    return b + level;
}

QByteArray ktx2(std::uint32_t vk, int w, int h, std::uint32_t scheme, const QByteArray& level,
                std::uint64_t plain) {
    QByteArray b("\xabKTX 20\xbb\r\n\x1a\n", 12);
    for (std::uint32_t v : {vk, 1u, std::uint32_t(w), std::uint32_t(h), 0u, 0u, 1u, 1u, scheme})
        put32(b, v);
    for (int i = 0; i < 4; ++i) put32(b, 0);
    put64(b, 0);
    put64(b, 0);
    put64(b, 104);
    put64(b, std::uint64_t(level.size()));
    put64(b, plain);
    return b + level;
}

TEST(Ktx, UncompressedAndBlockLevels) {
    // KTX 1 RGB rows of 3 pixels (9 bytes) are padded to 12.
    QByteArray rows;
    rows += QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12);
    rows += QByteArray("\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\0\0\0", 12);
    const QImage rgb = array_to_qimage(decode_ktx(ktx1(0x1401, 0x1907, 0x8051, 3, 2, rows)));
    EXPECT_EQ(rgb.pixelColor(2, 1), QColor(16, 17, 18));

    const QByteArray bc1 = QByteArray("\x00\xf8\x1f\x00\xe4\0\0\0", 8);
    EXPECT_EQ(array_to_qimage(decode_ktx(ktx1(0, 0, 0x83f1, 4, 4, bc1))).pixelColor(1, 0),
              QColor(0, 0, 255));

    const QByteArray rgba("\x0a\x14\x1e\x28\x32\x3c\x46\x50", 8);  // 2 x 1 RGBA
    const QImage plain = array_to_qimage(decode_ktx(ktx2(37, 2, 1, 0, rgba, 8)));
    EXPECT_EQ(plain.pixelColor(1, 0), QColor(50, 60, 70, 80));

    QByteArray deflated(64, '\0');
    uLongf size = 64;
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
              reinterpret_cast<const Bytef*>(rgba.constData()), 8, 9);
    deflated.resize(qsizetype(size));
    EXPECT_EQ(array_to_qimage(decode_ktx(ktx2(37, 2, 1, 3, deflated, 8))).pixelColor(1, 0),
              QColor(50, 60, 70, 80));

    QByteArray zstd(64, '\0');
    zstd.resize(qsizetype(ZSTD_compress(zstd.data(), 64, rgba.constData(), 8, 3)));
    EXPECT_EQ(array_to_qimage(decode_ktx(ktx2(37, 2, 1, 2, zstd, 8))).pixelColor(0, 0),
              QColor(10, 20, 30, 40));

    EXPECT_EQ(array_to_qimage(decode_ktx(ktx2(133, 4, 4, 0, bc1, 8))).pixelColor(0, 0),
              QColor(255, 0, 0));
}

TEST(Ktx, BadInput) {
    EXPECT_THROW(decode_ktx(ktx2(0, 2, 1, 1, QByteArray(8, 'x'), 8)), LoadError);   // Basis
    EXPECT_THROW(decode_ktx(ktx2(37, 2, 1, 0, QByteArray(7, 'x'), 8)), LoadError);  // short level
    EXPECT_THROW(decode_ktx(ktx2(37, 300000, 300000, 0, QByteArray(8, 'x'), 8)), LoadError);
    EXPECT_THROW(decode_ktx(ktx1(0x1401, 0x1908, 0x8058, 300000, 300000, QByteArray(8, 'x'))),
                 LoadError);
    const QByteArray rgba("\x0a\x14\x1e\x28\x32\x3c\x46\x50", 8);
    for (const QByteArray& seed :
         {ktx2(37, 2, 1, 0, rgba, 8),
          ktx1(0, 0, 0x83f1, 4, 4, QByteArray("\x00\xf8\x1f\x00\xe4\0\0\0", 8))}) {
        testing::mutate(seed, [](const QByteArray& b) {
            try {
                decode_ktx(b);
            } catch (const LoadError&) {
            }
        });
    }
}

}  // namespace
}  // namespace orvane::decoders
