// Bad input: every own parser is fed truncated and bit-flipped copies of its fixture. Each copy
// must either decode to a consistent frame set or fail with LoadError; never crash, hang or
// throw anything else (the sanitizer build catches any out-of-bounds access on the way).
#include <gtest/gtest.h>

#include <functional>

#include "decoders/codec/apng_reader.h"  // libvips before Qt
#include "decoders/codec/avif_reader.h"
#include "decoders/codec/blp_reader.h"
#include "decoders/codec/codec_image.h"
#include "decoders/codec/emf_reader.h"
#include "decoders/codec/fli_reader.h"
#include "decoders/codec/ftex_reader.h"
#include "decoders/codec/gbr_reader.h"
#include "decoders/codec/icns_reader.h"
#include "decoders/codec/ico_reader.h"
#include "decoders/codec/iim_reader.h"
#include "decoders/codec/im_reader.h"
#include "decoders/codec/jxl_reader.h"
#include "decoders/codec/mic_reader.h"
#include "decoders/codec/msp_reader.h"
#include "decoders/codec/pcd_reader.h"
#include "decoders/codec/pxr_reader.h"
#include "decoders/codec/qoi_reader.h"
#include "decoders/codec/spider_reader.h"
#include "decoders/codec/xv_thumb_reader.h"
#include "decoders/load_error.h"
#include "support/test_paths.h"

#include <QFile>

namespace orvane::decoders {
namespace {

struct ParserCase {
    const char* name;
    const char* fixture;
    std::function<FrameSet(const QByteArray&)> decode;
    int header_bytes;  // any cut at or below this length must fail
};

// A Photo CD pack is too large to commit: this one is made here, a grey ramp on its side.
QByteArray synthetic_pcd() {
    QByteArray bytes(96 * 2048 + 768 * 3 * 256, char(128));
    bytes.replace(2048, 4, "PCD_");
    bytes[2048 + 1538] = 1;
    return bytes;
}

QByteArray read_fixture(const char* name) {
    if (QLatin1String(name) == QLatin1String("synthetic.pcd")) return synthetic_pcd();
    QFile file(testing::fixture(QStringLiteral("formats/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes; true when it produced a consistent frame set, false on LoadError. Anything else fails.
bool survives(const ParserCase& c, const QByteArray& bytes, const std::string& what) {
    try {
        const FrameSet set = c.decode(bytes);
        EXPECT_FALSE(set.frames.empty()) << c.name << ' ' << what;
        EXPECT_GT(set.width, 0) << c.name << ' ' << what;
        EXPECT_GT(set.height, 0) << c.name << ' ' << what;
        for (const FrameSet::Frame& frame : set.frames)
            EXPECT_EQ(frame.pixels.size(), set.frame_bytes()) << c.name << ' ' << what;
        return true;
    } catch (const LoadError& error) {
        EXPECT_FALSE(error.text().isEmpty()) << c.name << ' ' << what;
        return false;
    } catch (const std::exception& error) {
        ADD_FAILURE() << c.name << ' ' << what << ": escaped as " << error.what();
    } catch (...) {
        ADD_FAILURE() << c.name << ' ' << what << ": escaped as an unknown exception";
    }
    return false;
}

class BadInput : public ::testing::TestWithParam<ParserCase> {
  protected:
    static void SetUpTestSuite() { initialize_codec_library(); }
};

TEST_P(BadInput, IntactFixtureDecodes) {
    const ParserCase& c = GetParam();
    const QByteArray bytes = read_fixture(c.fixture);
    ASSERT_FALSE(bytes.isEmpty()) << c.fixture;
    EXPECT_TRUE(survives(c, bytes, "intact"));
}

TEST_P(BadInput, Truncated) {
    const ParserCase& c = GetParam();
    const QByteArray bytes = read_fixture(c.fixture);
    ASSERT_FALSE(bytes.isEmpty());
    std::vector<qsizetype> cuts = {
        0, 1, 4, c.header_bytes / 2, c.header_bytes, bytes.size() / 2, bytes.size() - 1};
    for (qsizetype cut = 8; cut < bytes.size(); cut += std::max<qsizetype>(1, bytes.size() / 64))
        cuts.push_back(cut);
    for (qsizetype cut : cuts) {
        if (cut < 0 || cut >= bytes.size()) continue;
        const bool decoded = survives(c, bytes.left(cut), "cut at " + std::to_string(cut));
        if (cut <= c.header_bytes) {
            EXPECT_FALSE(decoded) << c.name << " cut at " << cut;
        }
    }
}

TEST_P(BadInput, BitFlipped) {
    const ParserCase& c = GetParam();
    const QByteArray bytes = read_fixture(c.fixture);
    ASSERT_FALSE(bytes.isEmpty());
    // Every byte of the header region with three patterns, then positions spread over the rest.
    for (qsizetype at = 0; at < bytes.size();
         at += at < 160 ? 1 : std::max<qsizetype>(1, bytes.size() / 97)) {
        for (quint8 mask : {quint8(0x01), quint8(0x80), quint8(0xFF)}) {
            QByteArray flipped = bytes;
            flipped[at] = char(quint8(flipped[at]) ^ mask);
            survives(c, flipped, "flip " + std::to_string(mask) + " at " + std::to_string(at));
        }
    }
}

// Size fields set to their largest values must be refused before any allocation they ask for.
TEST_P(BadInput, HugeSizeFields) {
    const ParserCase& c = GetParam();
    const QByteArray bytes = read_fixture(c.fixture);
    ASSERT_FALSE(bytes.isEmpty());
    for (qsizetype at = 0; at + 4 <= std::min<qsizetype>(bytes.size(), 64); at += 2) {
        QByteArray forged = bytes;
        for (int i = 0; i < 4; ++i) forged[at + i] = char(0xFF);
        survives(c, forged, "0xFFFFFFFF at " + std::to_string(at));
        forged = bytes;
        forged[at] = 0x7F;  // a large value in either byte order
        forged[at + 3] = 0x7F;
        survives(c, forged, "0x7F..7F at " + std::to_string(at));
    }
}

FrameSet apng(const QByteArray& b) {
    return decode_apng(b);
}
FrameSet avif(const QByteArray& b) {
    return decode_avif(b);
}
FrameSet jxl(const QByteArray& b) {
    return decode_jxl(b);
}
FrameSet fli(const QByteArray& b) {
    return decode_fli(b);
}

INSTANTIATE_TEST_SUITE_P(
    Parsers, BadInput,
    ::testing::Values(
        ParserCase{"APNG", "apng_compose.png", apng, 33}, ParserCase{"AVIF", "seq.avifs", avif, 16},
        ParserCase{"JXL", "anim.jxl", jxl, 2}, ParserCase{"FLC", "flc_chunks.flc", fli, 128},
        ParserCase{"FLI", "fli_lc.fli", fli, 128}, ParserCase{"QOI", "rgba.qoi", decode_qoi, 14},
        ParserCase{"ICO", "sizes.ico", decode_ico, 22},
        ParserCase{"CUR", "bitmaps.cur", decode_ico, 22},
        ParserCase{"ICNS", "packed.icns", decode_icns, 8},
        ParserCase{"BLP2palette", "blp2_palette.blp", decode_blp, 148},
        ParserCase{"BLP2dxt", "blp2_dxt1.blp", decode_blp, 148},
        ParserCase{"BLP1", "blp1_palette.blp", decode_blp, 156},
        ParserCase{"FTEX", "ftex_dxt1.ftc", decode_ftex, 32},
        ParserCase{"GBR", "brush_rgba.gbr", decode_gbr, 28},
        ParserCase{"IIM", "grey.iim", decode_iim, 5}, ParserCase{"IM", "rgb.im", decode_im, 20},
        ParserCase{"MIC", "tiff.mic", decode_mic, 512},
        ParserCase{"MSP1", "stripes.msp", decode_msp, 32},
        ParserCase{"MSP2", "rle.msp", decode_msp, 32},
        ParserCase{"EMF", "shapes.emf", decode_emf, 88},
        ParserCase{"PXR", "rgb.pxr", decode_pxr, 1024},
        ParserCase{"SPIDER", "ramp.spi", decode_spider, 108},
        ParserCase{"XV", "thumb.xv", decode_xv_thumb, 20}),
    [](const ::testing::TestParamInfo<ParserCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::decoders
