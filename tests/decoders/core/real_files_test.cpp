// Faults that real files showed: metadata libvips does not keep, layouts it reports in its own
// terms, libraries' messages and errors that cross threads, and a phone's HEIC.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include <vips/vips8>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "../media/media_test_util.h"
#include "base/log.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/codec/heif_repair.h"
#include "decoders/codec/stored_depth.h"
#include "decoders/decode.h"
#include "decoders/thumbnail.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::fixture;
using testing::info_value;

TEST(RealFiles, TiffKeepsCameraDateAndPosition) {
    const Decoded record = decode(fixture(QStringLiteral("core/gps.tif")));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(info_value(record, QStringLiteral("Câmera"), QStringLiteral("Câmera")),
              QStringLiteral("Orvane Cam 1"));
    ASSERT_TRUE(record.gps.has_value());
    EXPECT_NEAR(record.gps->latitude, -23.5, 1e-6);
    EXPECT_NEAR(record.gps->longitude, -46.6, 1e-6);
}

struct LabelCase {
    const char* file;
    const char* label;
};

class ColourLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ColourLabel, NamesTheLayoutTheFileStores) {
    const Decoded record = decode(fixture(QString::fromLatin1(GetParam().file)));
    ASSERT_TRUE(record.ok()) << GetParam().file << ": " << record.error.toStdString();
    EXPECT_EQ(info_value(record, QStringLiteral("Imagem"), QStringLiteral("Cores")),
              QString::fromUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ColourLabel,
    ::testing::Values(LabelCase{"core/adobe16.png", "RGB"},
                      LabelCase{"core/adobe16_alpha.png", "RGB com transparência"},
                      LabelCase{"core/grey_alpha16.png", "Cinza com transparência"},
                      LabelCase{"core/float_rgb.tif", "RGB"},
                      LabelCase{"core/grey16.png", "Cinza 16 bits"},
                      LabelCase{"core/bilevel.png", "Preto e branco (1 bit)"},
                      LabelCase{"core/fax.tif", "Preto e branco (1 bit)"},
                      LabelCase{"formats/rle.msp", "Preto e branco (1 bit)"},
                      LabelCase{"core/palette_trns.png", "Cores indexadas"},
                      LabelCase{"core/anim3.gif", "Cores indexadas"},
                      LabelCase{"core/anim_transparent.gif", "Cores indexadas"},
                      LabelCase{"core/adobe8.png", "RGB"}));

// The same Adobe RGB colour stored at 8 and at 16 bits shows the same in sRGB.
TEST(RealFiles, WideSamplesAreColourManagedAtTheirOwnDepth) {
    const Decoded narrow = decode(fixture(QStringLiteral("core/adobe8.png")));
    ASSERT_TRUE(narrow.ok());
    const QColor reference = narrow.frames.first().pixelColor(0, 0);
    // Converted: the stored (40, 160, 90) moves.
    EXPECT_GT(std::abs(reference.red() - 40) + std::abs(reference.blue() - 90), 8);
    for (const char* name : {"core/adobe16.png", "core/adobe16_alpha.png"}) {
        const Decoded wide = decode(fixture(QString::fromLatin1(name)));
        ASSERT_TRUE(wide.ok()) << name;
        const QColor colour = wide.frames.first().pixelColor(0, 0);
        EXPECT_NEAR(colour.red(), reference.red(), 1) << name;
        EXPECT_NEAR(colour.green(), reference.green(), 1) << name;
        EXPECT_NEAR(colour.blue(), reference.blue(), 1) << name;
        EXPECT_EQ(colour.alpha(), 255) << name;
        EXPECT_EQ(info_value(wide, QStringLiteral("Imagem"), QStringLiteral("Perfil de cor")),
                  QStringLiteral("Adobe RGB (1998)"));
    }
}

// libvips refuses 64-bit samples; the TIFF is read by the next reader instead of failing.
TEST(RealFiles, TiffThatLibvipsRefusesFallsThrough) {
    const Decoded record = decode(fixture(QStringLiteral("core/double.tif")));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("TIFF"));
    EXPECT_EQ(record.frames.first().size(), QSize(5, 3));
    const QColor colour = record.frames.first().pixelColor(2, 1);
    EXPECT_EQ(colour.red(), 0);
    EXPECT_NEAR(colour.green(), 128, 1);
}

// Old layouts written by hand: a ThunderScan 4-bit TIFF (clean, and with rows whose codes give a
// pixel too many, which libtiff reports as a strip error) and a 16-colour planar PCX.
TEST(RealFiles, OldScannerAndPaintLayouts) {
    struct Case {
        const char* name;
        QSize size;
        QPoint probe;
        QColor colour;
    };
    for (const Case& c :
         {Case{"core/thunderscan.tif", {7, 2}, {5, 1}, QColor(153, 153, 153)},
          Case{"core/thunderscan.tif", {7, 2}, {4, 0}, QColor(238, 238, 238)},
          Case{"core/thunderscan_overrun.tif", {6, 2}, {0, 0}, QColor(255, 255, 255)},
          Case{"core/ega16.pcx", {16, 2}, {5, 0}, QColor(170, 0, 170)},
          Case{"core/ega16.pcx", {16, 2}, {0, 1}, QColor(255, 255, 255)},
          Case{"core/ega16.pcx", {16, 2}, {9, 0}, QColor(85, 85, 255)}}) {
        const Decoded record = decode(fixture(QString::fromLatin1(c.name)));
        ASSERT_TRUE(record.ok()) << c.name << ": " << record.error.toStdString();
        EXPECT_EQ(record.frames.first().size(), c.size) << c.name;
        EXPECT_EQ(record.frames.first().pixelColor(c.probe).rgb(), c.colour.rgb())
            << c.name << " at " << c.probe.x() << ", " << c.probe.y();
    }
}

// A tiled TIFF with one tile whose compressed bytes are damaged: libvips' reader fails on it, and
// the second reader (ImageMagick) must not turn it into a success with that tile black. Checked
// with one and with several libvips worker threads, in the viewer's decode and the thumbnail path.
TEST(RealFiles, TileThatCannotBeDecodedFailsTheDecode) {
    initialize_decoders();
    const int threads = vips_concurrency_get();
    for (int concurrency : {1, 4}) {
        vips_concurrency_set(concurrency);
        const Decoded clean = decode(fixture(QStringLiteral("core/tiled.tif")));
        ASSERT_TRUE(clean.ok()) << concurrency << ": " << clean.error.toStdString();
        EXPECT_EQ(clean.frames.first().pixelColor(40, 20).rgb(), QColor(100, 100, 100).rgb());

        const QString damaged = fixture(QStringLiteral("core/tiled_damaged.tif"));
        const Decoded record = decode(damaged);
        EXPECT_FALSE(record.ok()) << "threads " << concurrency;
        EXPECT_TRUE(record.frames.isEmpty());
        EXPECT_EQ(record.error, QStringLiteral("Formato não reconhecido ou arquivo danificado."));
        EXPECT_TRUE(thumbnail(damaged, 32).isNull()) << "threads " << concurrency;
    }
    vips_concurrency_set(threads);
}

// libvips' buffer holds what every thread left there; a decode reports only its own lines.
TEST(CodecErrors, TextIsOneLineAndLeavesOtherFilesOut) {
    initialize_decoders();
    vips_error_clear();
    const DecodingScope scope(QStringLiteral("/photos/mine.jpg"));
    vips_error("heifload", "%s", "/other/Stonehenge.heic: bad seek");
    vips_error("jpegload", "%s", "/photos/mine.jpg: premature end of JPEG image");
    vips_error("jpegload", "%s", "out of order read");
    const QString text = codec_error_text(vips::VError());
    EXPECT_EQ(text, QStringLiteral(
                        "jpegload: /photos/mine.jpg: premature end of JPEG image; jpegload: out "
                        "of order read"));
    EXPECT_STREQ(vips_error_buffer(), "");
    EXPECT_EQ(one_line(QStringLiteral("a\n b\n\na\n")), QStringLiteral("a; b"));
}

// A decode nobody waits for stops: before its loaders, and inside libvips while pixels are made.
TEST(Cancel, GivenUpDecodeStops) {
    DecodeOptions options;
    options.cancel = std::make_shared<std::atomic<bool>>(true);
    EXPECT_FALSE(decode(fixture(QStringLiteral("core/adobe8.png")), options).ok());

    initialize_decoders();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    const DecodingScope scope(QStringLiteral("/photos/big.png"), flag);
    const vips::VImage source = vips::VImage::gaussnoise(4000, 4000).cast(VIPS_FORMAT_UCHAR);
    std::vector<unsigned char> pixels(4000u * 4000u);
    VipsImage* target =
        vips_image_new_from_memory(pixels.data(), pixels.size(), 4000, 4000, 1, VIPS_FORMAT_UCHAR);
    ASSERT_NE(target, nullptr);
    const vips::VImage owner(target, vips::STEAL);
    const vips::VImage watched = stop_when_cancelled(source);
    flag->store(true);  // given up after the work was armed: the next piece fails
    EXPECT_NE(vips_image_write(watched.get_image(), target), 0);
    vips_error_clear();

    // Not given up: the same stage passes every pixel through.
    flag->store(false);
    const vips::VImage small = vips::VImage::xyz(64, 48).extract_band(0).cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    void* copied = stop_when_cancelled(small).write_to_memory(&size);
    ASSERT_EQ(size, 64u * 48u);
    EXPECT_EQ(static_cast<const unsigned char*>(copied)[47 * 64 + 63], 63);
    g_free(copied);
}

QStringList log_lines(const QString& path) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(LibraryMessages, GoToTheLogAndNotToTheTerminal) {
    initialize_decoders();
    QTemporaryDir dir;
    const QString log_path = dir.filePath(QStringLiteral("test.log"));
    app::set_log_file(log_path);
    g_log("VIPS", G_LOG_LEVEL_WARNING, "heifload: ignoring nclx profile");
    static const QLoggingCategory imageio("qt.gui.imageio");
    qCWarning(imageio) << "damaged chunk";
    // What GObject says of a width a file declares beyond an operation's range.
    try {
        vips::VImage::black(1, 1).embed(0, 0, 1, 1, vips::VImage::option()->set("width", 0));
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    app::set_log_file({});
    const QStringList lines = log_lines(log_path);
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        lines[0].contains(QStringLiteral("INFO orvanephotos.decoders: VIPS: heifload: "
                                         "ignoring nclx profile")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("INFO orvanephotos.decoders: damaged chunk")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("GLib-GObject: value \"0\"")))
        << lines[2].toStdString();
}

// Files on which LibRaw (cut sensor data) and libjxl (more than four channels) used to print to
// standard error: the terminal stays clean, LibRaw's remark reaches the log, both still open.
TEST(LibraryMessages, RawAndJpegXlFilesKeepTheTerminalClean) {
    ORVANE_REQUIRE_SAMPLES();
    initialize_decoders();
    const QDir samples(orvane::testing::samples_dir());
    struct Case {
        const char* file;
        const char* logged;  // expected in the log, or nullptr
    };
    const Case cases[] = {
        {"crw/exiv2-canon-powershot-s40.crw", "LibRaw: "},
        {"pef/jolstravatnet_K3II_truncated.pef", "LibRaw: "},
        {"jxl/cmyk_layers.jxl", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = samples.filePath(QString::fromLatin1(c.file));
        if (!QFile::exists(path)) continue;
        QTemporaryDir dir;
        const QString log_path = dir.filePath(QStringLiteral("test.log"));
        app::set_log_file(log_path);
        ::testing::internal::CaptureStderr();
        const Decoded record = decode(path);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        app::set_log_file({});
        EXPECT_TRUE(record.ok()) << record.error.toStdString();
        EXPECT_EQ(printed, "");
        if (c.logged) {
            EXPECT_TRUE(
                log_lines(log_path).join(QLatin1Char('\n')).contains(QLatin1String(c.logged)));
        }
    }
}

// A HEIF file whose primary item is a JPEG stream: file type, "meta" (handler, primary item,
// location, item info) and the JPEG in "mdat".
QByteArray heif_with_jpeg(const QByteArray& jpeg) {
    auto be = [](quint64 v, int bytes) {
        QByteArray out;
        for (int i = bytes - 1; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xff));
        return out;
    };
    auto box = [&be](const char* type, const QByteArray& body) {
        return be(quint64(body.size()) + 8, 4) + QByteArray(type, 4) + body;
    };
    const QByteArray full(4, '\0');  // version 0, no flags
    const QByteArray ftyp = box("ftyp", "mif1" + be(0, 4) + "mif1jpeg");
    const QByteArray hdlr = box("hdlr", full + be(0, 4) + "pict" + QByteArray(13, '\0'));
    const QByteArray pitm = box("pitm", full + be(1, 2));
    const QByteArray infe = box(
        "infe", QByteArray("\x02\0\0\0", 4) + be(1, 2) + be(0, 2) + "jpeg" + QByteArray(1, '\0'));
    const QByteArray iinf = box("iinf", full + be(1, 2) + infe);
    auto iloc = [&](quint64 offset) {
        return box("iloc", full + QByteArray("\x44\x00", 2) + be(1, 2) + be(1, 2) + be(0, 2) +
                               be(1, 2) + be(offset, 4) + be(quint64(jpeg.size()), 4));
    };
    const qsizetype meta_size = 8 + 4 + hdlr.size() + pitm.size() + iloc(0).size() + iinf.size();
    const quint64 offset = quint64(ftyp.size() + meta_size + 8);
    const QByteArray meta = box("meta", full + hdlr + pitm + iloc(offset) + iinf);
    return ftyp + meta + box("mdat", jpeg);
}

TEST(RealFiles, HeifWithJpegPrimaryItemShowsTheJpeg) {
    QImage picture(24, 16, QImage::Format_RGB888);
    picture.fill(QColor(30, 160, 90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPEG", 95));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jpeg.heif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(heif_with_jpeg(jpeg));
    file.close();
    const Decoded record = decode(path);
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_EQ(record.format_name, QStringLiteral("HEIC / HEIF"));
    ASSERT_EQ(record.frames.first().size(), QSize(24, 16));
    const QColor centre = record.frames.first().pixelColor(12, 8);
    EXPECT_NEAR(centre.green(), 160, 4);
    EXPECT_NEAR(centre.red(), 30, 4);

    // The JPEG's location is checked: an extent past the end is no JPEG.
    QByteArray cut = heif_with_jpeg(jpeg);
    cut.chop(jpeg.size() / 2);
    EXPECT_FALSE(heif_primary_jpeg(cut).has_value());

    const QString sample =
        QDir(orvane::testing::samples_dir()).filePath(QStringLiteral("heif/jpeg.heif"));
    if (!orvane::testing::samples_dir().isEmpty() && QFile::exists(sample)) {
        const Decoded real = decode(sample);
        EXPECT_TRUE(real.ok()) << real.error.toStdString();
    }
}

TEST(RealFiles, HeicWithToneMapItemShowsItsPrimaryImage) {
    // A misplaced image extent fails with one libvips thread and gives wrong pixels with several,
    // so both are tried; the pixels are those of the red and blue halves of the source JPEG.
    const int threads = vips_concurrency_get();
    for (const int concurrency : {1, std::max(threads, 2)}) {
        vips_concurrency_set(concurrency);
        const Decoded record = decode(fixture(QStringLiteral("core/gainmap.heic")));
        ASSERT_TRUE(record.ok()) << concurrency << ": " << record.error.toStdString();
        EXPECT_EQ(record.format_name, QStringLiteral("HEIC / HEIF"));
        const QImage& frame = record.frames.first();
        ASSERT_EQ(frame.width() * frame.height(), 8) << concurrency;
        const QColor first = frame.pixelColor(0, 0);
        const QColor last = frame.pixelColor(frame.width() - 1, frame.height() - 1);
        EXPECT_GT(first.red(), 200) << concurrency;
        EXPECT_LT(first.blue(), 60) << concurrency;
        EXPECT_GT(last.blue(), 200) << concurrency;
        EXPECT_LT(last.red(), 60) << concurrency;
    }
    vips_concurrency_set(threads);

    // A file that needs nothing is left alone; the repair keeps every size and offset.
    QFile plain(fixture(QStringLiteral("all-formats/sample.heic")));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_FALSE(repaired_heif_head(plain.readAll()).has_value());
    QFile broken(fixture(QStringLiteral("core/gainmap.heic")));
    ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
    const QByteArray bytes = broken.readAll();
    const std::optional<QByteArray> repaired = repaired_heif_head(bytes);
    ASSERT_TRUE(repaired.has_value());
    EXPECT_EQ(repaired->size(), bytes.size());
}

// The header readers that run before any library: cut and flipped copies never crash, and the
// repair never changes the length.
TEST(HeaderReaders, SurviveMutatedInput) {
    for (const char* name : {"core/gainmap.heic", "core/bilevel.png", "core/gps.tif"}) {
        QFile file(fixture(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        const auto check = [name](const QByteArray& input) {
            const std::optional<QByteArray> repaired = repaired_heif_head(input);
            if (repaired) {
                EXPECT_EQ(repaired->size(), input.size()) << name;
            }
            const StoredDepth depth = stored_depth(input, {});
            EXPECT_GE(depth.bits, 0) << name;
        };
        for (qsizetype cut = 0; cut < bytes.size();
             cut += std::max<qsizetype>(1, bytes.size() / 200))
            check(bytes.left(cut));
        for (qsizetype at = 0; at < std::min<qsizetype>(bytes.size(), 1200); ++at) {
            for (quint8 mask : {quint8(0x01), quint8(0x80), quint8(0xFF)}) {
                QByteArray flipped = bytes;
                flipped[at] = char(quint8(flipped[at]) ^ mask);
                check(flipped);
            }
        }
    }
    // A 1-bit PNG's header says so.
    QFile png(fixture(QStringLiteral("core/bilevel.png")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored_depth(png.readAll(), {}).bits, 1);
}

TEST(RealFiles, PhoneHeicWithGainMap) {
    ORVANE_REQUIRE_SAMPLES();
    const Decoded record = decode(
        QDir(testing::samples_dir()).filePath(QStringLiteral("heic/iPhone15Pro_gainmap.heic")));
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    EXPECT_GT(record.width, 1000);
    EXPECT_NE(info_value(record, QStringLiteral("Câmera"), QStringLiteral("Câmera")),
              QStringLiteral("<absent>"));
}

}  // namespace
}  // namespace orvane::decoders
