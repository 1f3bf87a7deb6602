// Animations read by our own readers, through decode(): frame counts, durations after the raster
// loader's rules (missing or 0 -> 100 ms, below 20 -> 100 ms), composed pixels and first_frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoders/codec/apng_reader.h"  // libvips before Qt
#include "decoders/codec/avif_reader.h"
#include "decoders/codec/codec_image.h"
#include "decoders/codec/fli_reader.h"
#include "decoders/codec/jxl_reader.h"

#include <QDir>
#include <QFile>
#include <QList>

#include "decoders/decode.h"
#include "pixel_probe.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::fixture;
using testing::rgba;

struct AnimationCase {
    const char* file;
    const char* format_name;
    int width, height;
    QList<int> durations;
};

class Animation : public ::testing::TestWithParam<AnimationCase> {
  protected:
    static void SetUpTestSuite() { initialize_decoders(); }
};

TEST_P(Animation, FramesAndDurations) {
    const AnimationCase& c = GetParam();
    const QString path = fixture(QStringLiteral("formats/") + QLatin1String(c.file));
    const Decoded record = decode(path);
    ASSERT_TRUE(record.ok()) << c.file;
    EXPECT_TRUE(record.animated);
    EXPECT_EQ(record.format_name, QLatin1String(c.format_name));
    EXPECT_EQ(record.width, c.width);
    EXPECT_EQ(record.height, c.height);
    EXPECT_EQ(record.frames.size(), c.durations.size());
    EXPECT_EQ(record.durations, c.durations);
    for (const QImage& frame : record.frames) EXPECT_EQ(frame.size(), QSize(c.width, c.height));

    DecodeOptions first;
    first.first_frame = true;
    const Decoded still = decode(path, first);
    ASSERT_TRUE(still.ok());
    EXPECT_EQ(still.frames.size(), 1);
    EXPECT_TRUE(still.durations.isEmpty());
    EXPECT_FALSE(still.animated);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Animation,
                         ::testing::Values(
                             // Delays 0, 10 ms, 50 ms and 1/5 s.
                             AnimationCase{"apng_compose.png", "PNG", 4, 4, {100, 100, 50, 200}},
                             // The default image is not part of the animation: two frames of 30 ms.
                             AnimationCase{"apng_hidden_default.apng", "PNG", 2, 2, {30, 30}},
                             // Sequence of 10, 50 and 200 ms.
                             AnimationCase{"seq.avifs", "AVIF", 8, 8, {100, 50, 200}},
                             AnimationCase{"anim.jxl", "JPEG XL", 8, 8, {100, 50, 200}},
                             // The same animations under extensions that do not name them.
                             AnimationCase{"apng_compose.dat", "PNG", 4, 4, {100, 100, 50, 200}},
                             AnimationCase{"seq_avif.heif", "AVIF", 8, 8, {100, 50, 200}},
                             AnimationCase{"anim_jxl.bin", "JPEG XL", 8, 8, {100, 50, 200}},
                             // FLC speed 40 ms; frame 2 carries its own delay of 10 ms.
                             AnimationCase{"flc_chunks.flc", "FLI", 8, 4, {40, 40, 100, 40}},
                             // FLI speed of 7 ticks of 1/70 s.
                             AnimationCase{"fli_lc.fli", "FLI", 4, 3, {100, 100}}),
                         [](const ::testing::TestParamInfo<AnimationCase>& info) {
                             QString name = QLatin1String(info.param.file);
                             name.replace(QLatin1Char('.'), QLatin1Char('_'));
                             return name.toStdString();
                         });

// The APNG fixture exercises every dispose and blend operation on a 4x4 canvas.
TEST(ApngComposition, DisposeAndBlend) {
    initialize_decoders();
    const Decoded record = decode(fixture(QStringLiteral("formats/apng_compose.png")));
    ASSERT_EQ(record.frames.size(), 4);
    using Px = std::vector<int>;
    const Px red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    // Frame 0: SOURCE red over the whole canvas.
    EXPECT_EQ(rgba(record.frames[0], 2, 2), red);
    // Frame 1: blue at alpha 128 composited OVER red: an opaque mix.
    EXPECT_EQ(rgba(record.frames[1], 1, 1), (Px{127, 0, 128, 255}));
    EXPECT_EQ(rgba(record.frames[1], 0, 0), red);
    // Frame 2: frame 1's region went back to transparent (dispose BACKGROUND); green at (0,0).
    EXPECT_EQ(rgba(record.frames[2], 1, 1), clear);
    EXPECT_EQ(rgba(record.frames[2], 2, 2), clear);
    EXPECT_EQ(rgba(record.frames[2], 0, 0), (Px{0, 255, 0, 255}));
    EXPECT_EQ(rgba(record.frames[2], 3, 3), red);
    // Frame 3: frame 2 was disposed to PREVIOUS, so (0,0) is red again; white at (3,3).
    EXPECT_EQ(rgba(record.frames[3], 0, 0), red);
    EXPECT_EQ(rgba(record.frames[3], 1, 1), clear);
    EXPECT_EQ(rgba(record.frames[3], 3, 3), (Px{255, 255, 255, 255}));
}

TEST(ApngComposition, FramesAreHeldOnceInTheReadersBuffer) {
    initialize_decoders();
    const Decoded record = decode(fixture(QStringLiteral("formats/apng_compose.png")));
    ASSERT_EQ(record.frames.size(), 4);
    // Shown straight from the one buffer the reader filled, frame after frame, not copied.
    const QImage& first = record.frames[0];
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(record.frames[i].constBits() - first.constBits(),
                  qsizetype(i) * first.sizeInBytes());
    // A frame that is changed gets its own pixels; the others stay as they were.
    QImage changed = record.frames[1];
    changed.setPixelColor(0, 0, Qt::black);
    EXPECT_EQ(rgba(record.frames[1], 0, 0), (std::vector<int>{255, 0, 0, 255}));
}

TEST(ApngComposition, HiddenDefaultImageIsSkipped) {
    initialize_decoders();
    const Decoded record = decode(fixture(QStringLiteral("formats/apng_hidden_default.apng")));
    ASSERT_EQ(record.frames.size(), 2);
    EXPECT_EQ(rgba(record.frames[0], 1, 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(record.frames[1], 1, 1), (std::vector<int>{0, 255, 0, 255}));
}

// FLC chunks: palette + BYTE_RUN, an SS2 delta, BLACK, FLI_COPY; FLI: COLOR_64 and an LC delta.
TEST(FliChunks, ComposedFrames) {
    initialize_decoders();
    const Decoded flc = decode(fixture(QStringLiteral("formats/flc_chunks.flc")));
    ASSERT_EQ(flc.frames.size(), 4);
    using Px = std::vector<int>;
    const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(rgba(flc.frames[0], 0, 0), red);
    EXPECT_EQ(rgba(flc.frames[0], 1, 3), green);
    EXPECT_EQ(rgba(flc.frames[0], 3, 1), black);
    // SS2 skipped line 0 and wrote two blue pixels at x = 2, 3 of line 1.
    EXPECT_EQ(rgba(flc.frames[1], 3, 0), black);
    EXPECT_EQ(rgba(flc.frames[1], 3, 1), blue);
    EXPECT_EQ(rgba(flc.frames[1], 4, 1), red);
    EXPECT_EQ(rgba(flc.frames[2], 5, 2), black);
    EXPECT_EQ(rgba(flc.frames[3], 7, 3), green);

    const Decoded fli = decode(fixture(QStringLiteral("formats/fli_lc.fli")));
    ASSERT_EQ(fli.frames.size(), 2);
    const Px white{255, 255, 255, 255};  // 6-bit 63 is full white
    EXPECT_EQ(rgba(fli.frames[0], 1, 1), white);
    // LC: line 1, skip one pixel, copy two black ones.
    EXPECT_EQ(rgba(fli.frames[1], 0, 1), white);
    EXPECT_EQ(rgba(fli.frames[1], 1, 1), black);
    EXPECT_EQ(rgba(fli.frames[1], 2, 1), black);
    EXPECT_EQ(rgba(fli.frames[1], 3, 1), white);
    EXPECT_EQ(rgba(fli.frames[1], 1, 0), white);
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The AVIF and JPEG XL frame readers that the single-image codec loaders share: layout, stored
// durations (before the loader's rules) and the first-frame-only flag.
TEST(FrameReaders, AvifAndJxlFrames) {
    struct Case {
        const char* file;
        FrameSet (*decode)(const QByteArray&, bool);
        int channels;
    } cases[] = {{"seq.avifs", decode_avif, 4}, {"anim.jxl", decode_jxl, 4}};
    for (const Case& c : cases) {
        const QByteArray bytes =
            read_all(fixture(QStringLiteral("formats/") + QLatin1String(c.file)));
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        const FrameSet all = c.decode(bytes, false);
        EXPECT_TRUE(all.animated) << c.file;
        EXPECT_EQ(all.bits, 8) << c.file;
        EXPECT_EQ(all.channels, c.channels) << c.file;
        ASSERT_EQ(all.frames.size(), 3u) << c.file;
        EXPECT_EQ(all.frames[0].duration_ms, 10) << c.file;
        EXPECT_EQ(all.frames[1].duration_ms, 50) << c.file;
        EXPECT_EQ(all.frames[2].duration_ms, 200) << c.file;
        // Frames are solid red, green, blue (lossless encodes).
        EXPECT_EQ(all.frames[1].pixels[0], 0) << c.file;
        EXPECT_EQ(all.frames[1].pixels[1], 255) << c.file;
        EXPECT_EQ(all.frames[2].pixels[2], 255) << c.file;
        EXPECT_EQ(c.decode(bytes, true).frames.size(), 1u) << c.file;
    }
}

// More than 8 bits per sample come out as 16-bit samples spanning the full range.
TEST(FrameReaders, HighBitDepthAvif) {
    ORVANE_REQUIRE_SAMPLES();
    const QByteArray bytes =
        read_all(QDir(testing::samples_dir())
                     .filePath(QStringLiteral("avifs/colors-animated-12bpc-keyframes-0-2-3.avif")));
    ASSERT_FALSE(bytes.isEmpty());
    const FrameSet set = decode_avif(bytes, true);
    EXPECT_EQ(set.bits, 16);
    ASSERT_EQ(set.frames.size(), 1u);
    const std::uint16_t* samples = set.samples16(0);
    const std::size_t count = set.frame_bytes() / 2;
    EXPECT_GT(*std::max_element(samples, samples + count), 4095) << "12-bit values not scaled up";
}

TEST(FrameReaders, FirstFrameOnly) {
    initialize_codec_library();  // APNG frames are decoded by libvips
    QFile apng(fixture(QStringLiteral("formats/apng_compose.png")));
    ASSERT_TRUE(apng.open(QIODevice::ReadOnly));
    const QByteArray bytes = apng.readAll();
    EXPECT_TRUE(png_is_animated(bytes));
    EXPECT_EQ(decode_apng(bytes, true).frames.size(), 1u);
    EXPECT_EQ(decode_apng(bytes, false).frames.size(), 4u);

    QFile flc(fixture(QStringLiteral("formats/flc_chunks.flc")));
    ASSERT_TRUE(flc.open(QIODevice::ReadOnly));
    const FrameSet one = decode_fli(flc.readAll(), true);
    EXPECT_EQ(one.frames.size(), 1u);
    EXPECT_EQ(one.frames[0].duration_ms, 40);
}

}  // namespace
}  // namespace orvane::decoders
