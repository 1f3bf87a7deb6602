#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <jpeglib.h>

#include "decoders/decode.h"
#include "decoders/metadata/exif_facts.h"
#include "metadata_fidelity.h"
#include "saving_support.h"
#include "support/test_paths.h"
#include "viewer/saving/in_place_save.h"

using namespace orvane::viewer;
using namespace orvane::testing;

namespace {

class KeptMetadata : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!exif_tag(orvane::testing::fixture("saving/aligned.jpg"), "Artist"))
            GTEST_SKIP() << "exiftool is not installed";
    }
    // The tags of source that must read the same in the saved file.
    void expect_same(const QString& source, const QString& saved, const QStringList& tags) {
        for (const QString& tag : tags) {
            const auto before = exif_tag(source, tag);
            ASSERT_TRUE(before && !before->isEmpty()) << "fixture lacks " << tag.toStdString();
            EXPECT_EQ(exif_tag(saved, tag), before) << tag.toStdString();
        }
    }
    QTemporaryDir dir;
};

TEST_F(KeptMetadata, ATiffKeepsItsTagsCompressionAndResolution) {
    const QString source = orvane::testing::fixture("saving/tagged.tif");
    const QString path = copy_saving_fixture("tagged.tif", dir.path());
    EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
    expect_same(
        source, path,
        {"Make", "Model", "Copyright", "Artist", "ExposureTime", "DateTimeOriginal", "GPSLatitude",
         "GPSLongitude", "XMP-dc:Title", "XMP-dc:Rights", "XMP-xmp:Rating", "ProfileDescription",
         "Compression", "XResolution", "YResolution", "ResolutionUnit"});
    EXPECT_EQ(exif_tag(path, "ImageWidth"), "45");
    EXPECT_EQ(exif_tag(path, "Orientation"), "1");
    // The catalogue reads the capture date and the position from the same file.
    const orvane::decoders::ExifFacts facts = orvane::decoders::read_exif_facts(path);
    EXPECT_EQ(facts.capture_text, "2021:07:04 10:00:00");
    EXPECT_TRUE(facts.has_position);
}

TEST_F(KeptMetadata, ATiffWithoutResolutionGainsNone) {
    const QString path = copy_saving_fixture("noresol.tif", dir.path());
    ASSERT_EQ(exif_tag(path, "XResolution"), "");
    EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
    EXPECT_EQ(exif_tag(path, "XResolution"), "");
    EXPECT_EQ(exif_tag(path, "ResolutionUnit"), "");
    EXPECT_EQ(exif_tag(path, "Compression"), "5");  // LZW
    EXPECT_EQ(exif_tag(path, "ImageWidth"), "45");
}

TEST_F(KeptMetadata, ABilevelTiffStaysOneBitDeepAndFaxCompressed) {
    // Group 3 is written as group 4 (the writer has no group 3), both one bit deep; the black
    // block at the top-left goes to the top-right.
    struct Case {
        const char* name;
        const char* compression;
    };
    for (const Case& c : {Case{"fax_g4.tif", "4"}, Case{"fax_g3.tif", "4"}}) {
        SCOPED_TRACE(c.name);
        const QString path = copy_saving_fixture(c.name, dir.path());
        EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
        EXPECT_EQ(exif_tag(path, "BitsPerSample"), "1");
        EXPECT_EQ(exif_tag(path, "Compression"), c.compression);
        const orvane::decoders::Decoded shown = orvane::decoders::decode(path, {});
        ASSERT_TRUE(shown.ok()) << shown.error.toStdString();
        ASSERT_EQ(shown.frames[0].size(), QSize(45, 61));
        EXPECT_LT(qGray(shown.frames[0].pixel(40, 4)), 60);
        EXPECT_GT(qGray(shown.frames[0].pixel(4, 4)), 200);
    }
}

TEST_F(KeptMetadata, RealCameraTiffsLoseNoTag) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir corpus(QDir(samples_dir()).filePath("../corpus/real/tif"));
    if (!corpus.exists()) GTEST_SKIP() << "corpus folder ../shared/corpus is absent";
    for (const char* name : {"OlympusC7070_pc260001.tif", "OlympusD450_P3110005.TIF"}) {
        SCOPED_TRACE(name);
        const QString source = corpus.filePath(name);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(source, path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
        const FidelityRow row = compare_tags(source, path);
        EXPECT_EQ(row.error, QString());
        EXPECT_GT(row.source_tags, 30);
        EXPECT_EQ(row.lost, 0) << row.lost_tags.join(' ').toStdString();
        EXPECT_TRUE(row.unexpected_changes.isEmpty())
            << row.unexpected_changes.join(' ').toStdString();
        expect_same(source, path, {"Make", "Model", "DateTimeOriginal", "Compression"});
    }
}

TEST_F(KeptMetadata, HeicAndAvifKeepXmpResolutionDepthAndChroma) {
    for (const char* name : {"tagged.heic", "tagged.avif"}) {
        SCOPED_TRACE(name);
        const QString source = orvane::testing::fixture(QString("saving/") + name);
        const QString path = copy_saving_fixture(name, dir.path());
        EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
        expect_same(source, path,
                    {"XMP-dc:Title", "XMP-dc:Creator", "XMP-dc:Description", "XMP-dc:Rights",
                     "XMP-xmp:Rating", "Make", "Artist", "DateTimeOriginal", "GPSLatitude",
                     "XResolution", "ResolutionUnit", "ChromaFormat"});
        EXPECT_EQ(exif_tag(path, "ImageWidth"), "48");
        const QString heic = QString(name) == "tagged.heic" ? "BitDepthLuma" : "ColorProfiles";
        expect_same(source, path, {heic});
        // Same depth and sampling: about the size of the source, not many times larger.
        EXPECT_LT(read_bytes(path).size(), 3 * read_bytes(source).size());
    }
}

// Quantisation tables (in zigzag order) and sampling factors of a JPEG, as libjpeg reads them.
struct JpegLayout {
    std::vector<std::vector<int>> tables;
    std::vector<std::pair<int, int>> sampling;
    bool operator==(const JpegLayout&) const = default;
};

JpegLayout jpeg_layout(const QByteArray& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    JpegLayout layout;
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info& comp = info.comp_info[c];
            layout.sampling.emplace_back(comp.h_samp_factor, comp.v_samp_factor);
            const JQUANT_TBL* table = info.quant_tbl_ptrs[comp.quant_tbl_no];
            layout.tables.emplace_back(table->quantval, table->quantval + 64);
        }
    }
    jpeg_destroy_decompress(&info);
    return layout;
}

TEST(JpegReencode, KeepsTheSourcesOwnTablesAndSamplingFactors) {
    // sub422.jpg: 4:2:2 with tables no quality number makes; cmyk.jpg: four components.
    QTemporaryDir dir;
    for (const char* name : {"sub422.jpg", "cmyk.jpg", "unaligned.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = copy_saving_fixture(name, dir.path());
        const JpegLayout before = jpeg_layout(read_bytes(path));
        ASSERT_FALSE(before.tables.empty());
        EXPECT_EQ(save_turned(path, 90, false, false, false), SaveRoute::Reencoded);
        EXPECT_EQ(jpeg_layout(read_bytes(path)), before);
        EXPECT_EQ(QImage(path).size(),
                  QImage(orvane::testing::fixture(QString("saving/") + name)).size().transposed());
    }
}

TEST_F(KeptMetadata, ATurnSetsTheXmpOrientationAndTurnsTheExifThumbnail) {
    // thumbed.jpg: Orientation 8 in EXIF and XMP, a 16 x 12 thumbnail with a red top-left block.
    // Turned by a half: the stored pixels turn a quarter clockwise, and so must the thumbnail.
    for (const bool lossless : {true, false}) {
        SCOPED_TRACE(lossless ? "lossless" : "encoded again");
        const QString path = copy_saving_fixture("thumbed.jpg", dir.path());
        EXPECT_EQ(save_turned(path, 180, false, false, lossless),
                  lossless ? SaveRoute::Lossless : SaveRoute::Reencoded);
        EXPECT_EQ(exif_tag(path, "EXIF:Orientation"), "1");
        EXPECT_EQ(exif_tag(path, "XMP-tiff:Orientation"), "1");
        const auto thumb = tool_output("exiftool", {"-b", "-ThumbnailImage", path});
        ASSERT_TRUE(thumb);
        const QImage image = QImage::fromData(*thumb);
        ASSERT_EQ(image.size(), QSize(12, 16));
        const QRgb corner = image.pixel(9, 1);
        EXPECT_TRUE(qRed(corner) > 150 && qBlue(corner) < 100) << std::hex << corner;
        const QRgb other = image.pixel(2, 1);
        EXPECT_LT(qRed(other), 100) << std::hex << other;
    }
}

}  // namespace
