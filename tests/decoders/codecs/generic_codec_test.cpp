/*
 * Checks the codec-set decoders and loaders in two ways. Lossless JPEG streams made by the test
 * writer are decoded back for every predictor. JPEG 2000 and zipped-document fixtures are checked
 * by size and pixel colour. The generic, zipped and Qt loaders each fill a Decoded record whose
 * path was set first. Each decoder also runs on mutated copies of a valid input through
 * testing::mutate; the lambdas catch only LoadError, so any other exception reaches mutate.
 */
#include <gtest/gtest.h>

#include <Lerc_c_api.h>

#include <vector>

#include <QColor>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include "decoders/array_image.h"
#include "decoders/codec_set/codec_set.h"
#include "decoders/codec_set/generic_reader.h"
#include "decoders/codec_set/j2k_decoder.h"
#include "decoders/codec_set/ljpeg_decoder.h"
#include "decoders/decode.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "ljpeg_writer.h"
#include "support/test_paths.h"
#include "test_files.h"

namespace orvane::decoders {
namespace {

using testing::info_value;
using testing::write_file;
using testing::write_lossless_jpeg;

// Returns n samples that fit in precision bits. Each sample is i * 37 plus the top byte of a
// linear congruential state, masked. Then every 11th index is forced to the maximum and every 13th
// to zero. With precision 8 the mask is 255, index 11 becomes 255 and index 0 becomes 0. Precision
// must stay below 32 for the shift to be defined.
std::vector<std::uint16_t> pattern(std::size_t n, int precision, std::uint32_t seed) {
    std::vector<std::uint16_t> v(n);
    const std::uint32_t mask = (1u << precision) - 1;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Smooth ramps with noise and a few extremes, so every category of difference occurs.
        v[i] = std::uint16_t(((i * 37) + (seed >> 24)) & mask);
        // The two overrides run in this order, so indices divisible by 143 (0, 143, 286, ...) end
        // as 0, not the maximum.
        if (i % 11 == 0) v[i] = std::uint16_t(mask);
        if (i % 13 == 0) v[i] = 0;
    }
    return v;
}

// Covers all seven predictors at 8 bits with one component and at 16 bits with three, plus one
// 12-bit image and two restart intervals, all on a 9 x 5 image. The predictor number doubles as
// the pattern seed, so the cases also differ in data.
TEST(LosslessJpeg, EveryPredictorRoundTrips) {
    struct Case {
        int precision, predictor, components, restart;
    };
    std::vector<Case> cases;
    for (int p = 1; p <= 7; ++p) cases.push_back({8, p, 1, 0});
    for (int p = 1; p <= 7; ++p) cases.push_back({16, p, 3, 0});
    cases.push_back({12, 1, 1, 0});
    cases.push_back({16, 6, 2, 7});  // restart every 7 pixels, not a row boundary
    cases.push_back({8, 4, 3, 9});   // restart every row (width 9)
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.precision << " bits, predictor " << c.predictor << ", " << c.components
                     << " components, restart " << c.restart);
        const int w = 9, h = 5;
        const auto samples =
            pattern(std::size_t(w * h * c.components), c.precision, std::uint32_t(c.predictor));
        const SampleArray a = decode_lossless_jpeg(
            write_lossless_jpeg(samples, w, h, c.components, c.precision, c.predictor, c.restart));
        ASSERT_EQ(a.count(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (c.precision == 8) {
                ASSERT_EQ(a.data<std::uint8_t>()[i], samples[i]) << i;
            } else if (c.precision == 16) {
                ASSERT_EQ(a.data<std::uint16_t>()[i], samples[i]) << i;
            } else {  // 12 bits stretched to 16
                // Rounds to the nearest 16-bit value: 4095 gives (4095 * 65535 + 2047) / 4095 =
                // 65535, and 2048 gives 32776.
                ASSERT_EQ(a.data<std::uint16_t>()[i],
                          std::uint16_t((samples[i] * 65535u + 2047) / 4095))
                    << i;
            }
        }
    }
}

// The seed stream has two components, predictor 7 and restart interval 5, on a 6 x 4 image.
TEST(LosslessJpeg, BadInput) {
    const auto samples = pattern(6 * 4 * 2, 16, 5);
    const QByteArray seed = write_lossless_jpeg(samples, 6, 4, 2, 16, 7, 5);
    // A four-byte stream must be refused with LoadError.
    EXPECT_THROW(decode_lossless_jpeg(QByteArray("\xff\xd8\xff\xd9", 4)), LoadError);
    testing::mutate(seed, [](const QByteArray& b) {
        try {
            decode_lossless_jpeg(b);
        } catch (const LoadError&) {
        }
    });
}

// The three files are a bare codestream, a JP2 file and a high-throughput file. Each must pass
// looks_like_j2k and decode to the same 16 x 12 size and corner colours.
TEST(Jpeg2000, CodestreamJp2AndHighThroughputFixtures) {
    for (const char* name : {"codecs/grad.j2k", "codecs/grad.jp2", "codecs/grad_ht.jph"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = read_bytes(orvane::testing::fixture(QString::fromLatin1(name)));
        ASSERT_TRUE(looks_like_j2k(bytes));
        const QImage image = array_to_qimage(decode_j2k(bytes));
        ASSERT_EQ(image.size(), QSize(16, 12));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(15, 11), QColor(240, 220, 128));
        testing::mutate(
            bytes,
            [](const QByteArray& b) {
                try {
                    decode_j2k(b);
                } catch (const LoadError&) {
                }
            },
            1);
    }
}

// Each file's bytes belong to one of the generic codecs. load_generic_codec must produce one frame
// with the matching format name, and the full decode chain must accept the same path. A .ktx file
// of 100 'z' bytes must make read_generic throw and make decode return a failed record with this
// exact message.
TEST(GenericCodec, PicksTheDecoderByContentAndNamesTheExtension) {
    QTemporaryDir dir;
    struct Case {
        QString name;
        QByteArray bytes;
        QString format;
    };
    std::vector<float> heights = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    std::vector<unsigned char> blob(1024);
    unsigned int size = 0;
    // Encodes six floats as a LERC blob of 3 columns by 2 rows, one band, no mask and error bound
    // 0.0, so the encoding is lossless. A zero return means success, and size receives the blob
    // length.
    ASSERT_EQ(lerc_encode(heights.data(), 6, 1, 3, 2, 1, 0, nullptr, 0.0, blob.data(), 1024, &size),
              0u);
    const Case cases[] = {
        {QStringLiteral("a.ljpeg"), write_lossless_jpeg(pattern(12, 8, 1), 4, 3, 1, 8, 1),
         QStringLiteral("LJPEG")},
        {QStringLiteral("b.jph"),
         read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad_ht.jph"))),
         QStringLiteral("JPH")},
        {QStringLiteral("c.lerc2"),
         QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(size)),
         QStringLiteral("LERC2")},
        {QStringLiteral("d.bcn"),
         read_bytes(orvane::testing::fixture(QStringLiteral("codecs/grad_dxt1.dds"))),
         QStringLiteral("BCN")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(write_file(path, c.bytes));
        Decoded record;
        record.path = path;
        load_generic_codec(record, {});
        ASSERT_EQ(record.frames.size(), 1);
        EXPECT_EQ(record.format_name, c.format);
        EXPECT_EQ(record.width, record.frames[0].width());
        // And the whole chain reaches it for these extensions.
        EXPECT_TRUE(decode(path).ok());
    }
    const QString junk = dir.filePath(QStringLiteral("junk.ktx"));
    ASSERT_TRUE(write_file(junk, QByteArray(100, 'z')));
    EXPECT_THROW(read_generic(junk), LoadError);
    const Decoded failed = decode(junk);
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error, QStringLiteral("Formato não reconhecido ou arquivo danificado."));
}

// Returns the LoadError text from load_zipped, or an empty string when loading succeeds. Other
// exception types propagate to the caller.
QString zipped_error(const QString& path) {
    Decoded record;
    record.path = path;
    try {
        load_zipped(record, {});
    } catch (const LoadError& e) {
        return e.text();
    }
    return {};
}

// Each fixture is 4 x 3, and pixel (1, 1) has a colour of its own, so reading the wrong member
// shows as a wrong colour. A KRA file with no usable image must fail with that exact text. A JPEG
// XR file, which is not a zip archive, must fail with some message.
TEST(ZippedDocuments, MemberOrderAndNames) {
    const struct {
        const char* fixture;
        QColor colour;
        const char* format;
    } cases[] = {
        {"codecs/merged.kra", QColor(255, 0, 0), "Krita (KRA)"},
        {"codecs/thumbnail_only.kra", QColor(0, 255, 0), "Krita (KRA)"},
        {"codecs/preview_only.ora", QColor(0, 0, 255), "OpenRaster (ORA)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Decoded record = decode(orvane::testing::fixture(QString::fromLatin1(c.fixture)));
        ASSERT_TRUE(record.ok()) << record.error.toStdString();
        EXPECT_EQ(record.format_name, QString::fromUtf8(c.format));
        EXPECT_EQ(record.frames[0].pixelColor(1, 1), c.colour);
        EXPECT_EQ(record.width, 4);
        EXPECT_EQ(record.height, 3);
    }
    EXPECT_EQ(zipped_error(orvane::testing::fixture(QStringLiteral("codecs/no_image.kra"))),
              QStringLiteral("arquivo sem imagem mesclada"));
    EXPECT_FALSE(
        zipped_error(orvane::testing::fixture(QStringLiteral("codecs/grad.jxr"))).isEmpty());
}

// Every mutation is written to the same path and loaded, and any message is accepted. The test
// therefore fails only on another exception type or a crash. An ASSERT inside the lambda ends just
// that call.
TEST(ZippedDocuments, DamagedArchivesFailCleanly) {
    QTemporaryDir dir;
    const QByteArray seed =
        read_bytes(orvane::testing::fixture(QStringLiteral("codecs/merged.kra")));
    const QString path = dir.filePath(QStringLiteral("m.kra"));
    testing::mutate(
        seed,
        [&](const QByteArray& b) {
            ASSERT_TRUE(write_file(path, b));
            zipped_error(path);
        },
        1);
}

TEST(ZippedDocuments, Samples) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir dir(orvane::testing::samples_dir());
    for (const QString& name :
         {QStringLiteral("kra/src.kra"), QStringLiteral("kra/src443_32bit.kra"),
          QStringLiteral("ora/src.ora")}) {
        SCOPED_TRACE(name.toStdString());
        const Decoded record = decode(dir.filePath(name));
        EXPECT_TRUE(record.ok()) << record.error.toStdString();
    }
}

// A 5 x 4 semi-transparent ARGB32 PNG must come back in that same QImage format, with the reader's
// format name and a Formato info row. A path with no file must throw LoadError.
TEST(QtLoader, ReadsWithQtAndKeepsItsFormat) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.png"));
    QImage source(5, 4, QImage::Format_ARGB32);
    source.fill(QColor(10, 20, 30, 40));
    ASSERT_TRUE(source.save(path));
    Decoded record;
    record.path = path;
    load_qt(record, {});
    ASSERT_EQ(record.frames.size(), 1);
    EXPECT_EQ(record.format_name, QStringLiteral("PNG"));
    EXPECT_EQ(record.frames[0].format(), QImage::Format_ARGB32);
    EXPECT_EQ(record.width, 5);
    EXPECT_FALSE(info_value(record, QStringLiteral("Formato")).isNull());

    Decoded bad;
    bad.path = dir.filePath(QStringLiteral("missing.png"));
    EXPECT_THROW(load_qt(bad, {}), LoadError);
}

// Reads the stored size of an orientation-6 sample with QImageReader's auto-transform off. load_qt
// must apply the EXIF rotation, so width and height swap. The test is skipped when no matching
// file exists.
TEST(QtLoader, AppliesExifOrientation) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir dir(orvane::testing::samples_dir() + QStringLiteral("/jpg-orient"));
    const QStringList files = dir.entryList({QStringLiteral("*6*")});
    if (files.isEmpty()) GTEST_SKIP() << "no orientation-6 JPEG sample";
    QImageReader plain(dir.filePath(files.first()));
    plain.setAutoTransform(false);
    const QSize stored = plain.size();
    Decoded record;
    record.path = dir.filePath(files.first());
    load_qt(record, {});
    EXPECT_EQ(record.frames[0].size(), stored.transposed());
    EXPECT_EQ(record.format_name, QStringLiteral("JPEG"));
}

// The codec set must be present, and read_bytes must turn a missing file into LoadError.
TEST(CodecSet, IsAvailableAndReadsWholeFiles) {
    EXPECT_TRUE(codec_set_available());
    EXPECT_NO_THROW(require_codec_set());
    EXPECT_THROW(read_bytes(QStringLiteral("/nonexistent/file.exr")), LoadError);
}

}  // namespace
}  // namespace orvane::decoders
