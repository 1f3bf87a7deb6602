#include <gtest/gtest.h>

#include <cstring>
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
    struct Writer {
        std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(16, 0);
        int pos = 0;
        void put(int value, int bits) {
            for (int i = 0; i < bits; ++i, ++pos)
                if (value & (1 << i)) bytes[std::size_t(pos >> 3)] |= std::uint8_t(1 << (pos & 7));
        }
    } w;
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
          QStringLiteral("bc7-argb-8bpp_MipMaps-1.dds"),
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
