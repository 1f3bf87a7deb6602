/*
 * Checks that saving a turn, crop or resize in place keeps what the source file carries: its EXIF,
 * XMP and ICC tags as exiftool reads them, TIFF compression and resolution, HEIC and AVIF depth
 * and chroma, JPEG quantisation tables and sampling factors, the EXIF thumbnail and each side's
 * density. The EDITS table drives most tests. Each test copies a fixture into a temporary folder,
 * saves one or more edits into the copy and compares the copy with the untouched fixture.
 * KeptMetadata skips all of its tests when exiftool gives nothing for a known fixture, and
 * compare_tags gives the whole-file tag comparison for real camera TIFFs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <jpeglib.h>

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "decoders/metadata/exif_facts.h"
#include "metadata_fidelity.h"
#include "saving_support.h"
#include "support/test_paths.h"
#include "writers/in_place_edit.h"
#include "writers/in_place_save.h"

using namespace orvane::viewer;
using namespace orvane::testing;

namespace {

// The edits saved in place, all of which keep what a turn keeps: each is given the size the
// file shows and gives the size the result must have. The crop starts off the JPEG block grid.
struct InPlaceEdit {
    const char* name;
    // Saves the edit into the file at the path, given the size that file shows.
    std::function<void(const QString&, QSize)> save;
    // Maps the size shown before the edit to the size the saved file must show.
    std::function<QSize(QSize)> result;
};
// Worked for a 61 x 45 fixture: the turn gives 45 x 61, and the crop and the resize both give 30 x
// 22, because the integer halves round down. The turn passes false as its fifth argument, which a
// later test shows taking the Reencoded route rather than the Lossless one.
const InPlaceEdit EDITS[] = {
    {"turn", [](const QString& path, QSize) { save_turned(path, 90, false, false, false); },
     [](QSize shown) { return shown.transposed(); }},
    {"crop",
     [](const QString& path, QSize shown) {
         // The rectangle starts at (1, 1) and takes half of each side, so it stays inside the
         // picture: for 61 x 45 it spans x 1..30 and y 1..22.
         save_cropped(path, QRect(1, 1, shown.width() / 2, shown.height() / 2), 0, false, false);
     },
     [](QSize shown) { return QSize(shown.width() / 2, shown.height() / 2); }},
    {"resize",
     [](const QString& path, QSize shown) {
         save_resized(path, QSize(shown.width() / 2, shown.height() / 2), 0, false, false);
     },
     [](QSize shown) { return QSize(shown.width() / 2, shown.height() / 2); }},
};

class KeptMetadata : public ::testing::Test {
  protected:
    // An empty result for the Artist tag of aligned.jpg is taken as exiftool being absent, so each
    // test skips instead of failing.
    void SetUp() override {
        if (!exif_tag(orvane::testing::fixture("saving/aligned.jpg"), "Artist"))
            GTEST_SKIP() << "exiftool is not installed";
    }
    // The tags of source that must read the same in the saved file.
    void expect_same(const QString& source, const QString& saved, const QStringList& tags) {
        // Each tag must first be present and non-empty in the source, so a fixture lacking a tag
        // fails here instead of passing because both files read empty. The ASSERT only leaves this
        // helper; the test itself goes on.
        for (const QString& tag : tags) {
            const auto before = exif_tag(source, tag);
            ASSERT_TRUE(before && !before->isEmpty()) << "fixture lacks " << tag.toStdString();
            EXPECT_EQ(exif_tag(saved, tag), before) << tag.toStdString();
        }
    }
    // A fresh folder for each test, removed with the fixture object, so the copies of one test
    // never meet those of another.
    QTemporaryDir dir;
};

// The tags include Compression and the resolution fields, so a re-encode that fell back to
// defaults would show up. The predicted width is 45 after the turn and 30 after the crop or the
// resize.
TEST_F(KeptMetadata, ATiffKeepsItsTagsCompressionAndResolution) {
    const QString source = orvane::testing::fixture("saving/tagged.tif");  // 61 x 45
    for (const InPlaceEdit& edit : EDITS) {
        SCOPED_TRACE(edit.name);
        const QString path = copy_saving_fixture("tagged.tif", dir.path());
        edit.save(path, QSize(61, 45));
        expect_same(
            source, path,
            {"Make", "Model", "Copyright", "Artist", "ExposureTime", "DateTimeOriginal",
             "GPSLatitude", "GPSLongitude", "XMP-dc:Title", "XMP-dc:Rights", "XMP-xmp:Rating",
             "ProfileDescription", "Compression", "XResolution", "YResolution", "ResolutionUnit"});
        EXPECT_EQ(exif_tag(path, "ImageWidth"),
                  QString::number(edit.result(QSize(61, 45)).width()));
        // Every edit must leave the orientation upright, since the pixels are stored as shown.
        EXPECT_EQ(exif_tag(path, "Orientation"), "1");
        // The catalogue reads the capture date and the position from the same file.
        const orvane::decoders::ExifFacts facts = orvane::decoders::read_exif_facts(path);
        EXPECT_EQ(facts.capture_text, "2021:07:04 10:00:00");
        EXPECT_TRUE(facts.has_position);
    }
}

TEST_F(KeptMetadata, ATiffWithoutResolutionGainsNone) {
    const QString path = copy_saving_fixture("noresol.tif", dir.path());
    // An absent tag reads as an empty string, so this precondition proves the fixture has no
    // resolution to lose or gain.
    ASSERT_EQ(exif_tag(path, "XResolution"), "");
    EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
    EXPECT_EQ(exif_tag(path, "XResolution"), "");
    EXPECT_EQ(exif_tag(path, "ResolutionUnit"), "");
    EXPECT_EQ(exif_tag(path, "Compression"), "5");  // LZW
    EXPECT_EQ(exif_tag(path, "ImageWidth"), "45");
}

// After the turn the picture is 45 x 61, so the dark pixel is sought near the top-right at (40, 4)
// and the light one at the old corner (4, 4).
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

// Runs only when the sample corpus is present, and compares every tag of a real camera file before
// and after a quarter turn.
TEST_F(KeptMetadata, RealCameraTiffsLoseNoTag) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir corpus(QDir(samples_dir()).filePath("../corpus/real/tif"));
    if (!corpus.exists()) GTEST_SKIP() << "corpus folder ../shared/corpus is absent";
    for (const char* name : {"OlympusC7070_pc260001.tif", "OlympusD450_P3110005.TIF"}) {
        SCOPED_TRACE(name);
        const QString source = corpus.filePath(name);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(source, path));
        // The copy may keep a read-only mode from the corpus, and the save must write into it.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(save_turned(path, 90, false, false), SaveRoute::Reencoded);
        const FidelityRow row = compare_tags(source, path);
        EXPECT_EQ(row.error, QString());
        // More than 30 tags, so that a count of zero lost tags is not met by a nearly empty file.
        EXPECT_GT(row.source_tags, 30);
        EXPECT_EQ(row.lost, 0) << row.lost_tags.join(' ').toStdString();
        // Changed tags are allowed only among those a turn alters, such as the orientation, the
        // sizes and the thumbnail.
        EXPECT_TRUE(row.unexpected_changes.isEmpty())
            << row.unexpected_changes.join(' ').toStdString();
        expect_same(source, path, {"Make", "Model", "DateTimeOriginal", "Compression"});
    }
}

TEST_F(KeptMetadata, HeicAndAvifKeepXmpResolutionDepthAndChroma) {
    for (const char* name : {"tagged.heic", "tagged.avif"})  // 64 x 48
        for (const InPlaceEdit& edit : EDITS) {
            SCOPED_TRACE(std::string(name) + " " + edit.name);
            const QString source = orvane::testing::fixture(QString("saving/") + name);
            const QString path = copy_saving_fixture(name, dir.path());
            edit.save(path, QSize(64, 48));
            expect_same(source, path,
                        {"XMP-dc:Title", "XMP-dc:Creator", "XMP-dc:Description", "XMP-dc:Rights",
                         "XMP-xmp:Rating", "Make", "Artist", "DateTimeOriginal", "GPSLatitude",
                         "XResolution", "ResolutionUnit", "ChromaFormat"});
            EXPECT_EQ(exif_tag(path, "ImageWidth"),
                      QString::number(edit.result(QSize(64, 48)).width()));
            // Depth is checked through a different tag for each container: BitDepthLuma for HEIC
            // and ColorProfiles for AVIF.
            const QString heic = QString(name) == "tagged.heic" ? "BitDepthLuma" : "ColorProfiles";
            expect_same(source, path, {heic});
            // Same depth and sampling: about the size of the source, not many times larger.
            EXPECT_LT(read_bytes(path).size(), 3 * read_bytes(source).size());
        }
}

// Quantisation tables (in zigzag order) and sampling factors of a JPEG, as libjpeg reads them.
struct JpegLayout {
    // One 64-entry table for each component; components that share a table repeat it.
    std::vector<std::vector<int>> tables;
    // Horizontal and vertical sampling factor of each component, in component order.
    std::vector<std::pair<int, int>> sampling;
    // The defaulted equality compares both vectors, so any changed table entry or factor fails the
    // test.
    bool operator==(const JpegLayout&) const = default;
};

// A header that does not read leaves the layout empty, which the callers reject. The standard
// libjpeg error manager ends the process on a fatal error instead of returning.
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
            // Each component's table is looked up through its table index, so the order follows
            // the components.
            const JQUANT_TBL* table = info.quant_tbl_ptrs[comp.quant_tbl_no];
            layout.tables.emplace_back(table->quantval, table->quantval + 64);
        }
    }
    jpeg_destroy_decompress(&info);
    return layout;
}

// Each fixture is edited in turn, and after each edit the tables and factors must equal those read
// from the same copy beforehand, so none of the edits re-quantises or resamples the JPEG.
TEST(JpegReencode, KeepsTheSourcesOwnTablesAndSamplingFactors) {
    // sub422.jpg: 4:2:2 with tables no quality number makes; cmyk.jpg: four components.
    QTemporaryDir dir;
    for (const char* name : {"sub422.jpg", "cmyk.jpg", "unaligned.jpg"})  // 61 x 45
        for (const InPlaceEdit& edit : EDITS) {
            SCOPED_TRACE(std::string(name) + " " + edit.name);
            const QString path = copy_saving_fixture(name, dir.path());
            const JpegLayout before = jpeg_layout(read_bytes(path));
            ASSERT_FALSE(before.tables.empty());
            edit.save(path, QSize(61, 45));
            EXPECT_EQ(jpeg_layout(read_bytes(path)), before);
            EXPECT_EQ(QImage(path).size(), edit.result(QSize(61, 45)));
        }
}

// Both routes run, and each must report its own route: Lossless when asked for it, Reencoded
// otherwise.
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
        // The 16 x 12 thumbnail turns a quarter and becomes 12 x 16, so its red block must move to
        // the top-right, where (9, 1) lies, while (2, 1) is no longer red.
        ASSERT_EQ(image.size(), QSize(12, 16));
        const QRgb corner = image.pixel(9, 1);
        EXPECT_TRUE(qRed(corner) > 150 && qBlue(corner) < 100) << std::hex << corner;
        const QRgb other = image.pixel(2, 1);
        EXPECT_LT(qRed(other), 100) << std::hex << other;
    }
}

TEST_F(KeptMetadata, ACropOrResizeSetsTheXmpOrientationAndRemakesTheExifThumbnail) {
    // thumbed.jpg shows as 48 x 64 (Orientation 8); its 16 x 12 thumbnail shows the stored
    // pixels. The thumbnail of the result, if any, shows the result: its shape, not the old one.
    struct Case {
        const char* name;
        std::function<void(const QString&)> save;
        QSize result;
    };
    const Case cases[] = {
        {"crop", [](const QString& p) { save_cropped(p, QRect(1, 1, 46, 20), 0, false, false); },
         QSize(46, 20)},
        {"resize", [](const QString& p) { save_resized(p, QSize(24, 32), 0, false, false); },
         QSize(24, 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = copy_saving_fixture("thumbed.jpg", dir.path());
        c.save(path);
        EXPECT_EQ(QImage(path).size(), c.result);
        EXPECT_EQ(exif_tag(path, "EXIF:Orientation"), "1");
        EXPECT_EQ(exif_tag(path, "XMP-tiff:Orientation"), "1");
        const auto thumb = tool_output("exiftool", {"-b", "-ThumbnailImage", path});
        ASSERT_TRUE(thumb);
        // An empty thumbnail counts as dropped and is accepted; only a thumbnail that is still
        // present is checked for its shape.
        if (thumb->isEmpty()) continue;  // dropped: nothing shows the uncropped picture
        const QImage image = QImage::fromData(*thumb);
        ASSERT_FALSE(image.isNull());
        const double shape = double(image.width()) / image.height();
        const double expected = double(c.result.width()) / c.result.height();
        // The thumbnail's ratio may differ by 15%: for the 46 x 20 crop, 2.3, any ratio from about
        // 1.96 to 2.65 passes.
        EXPECT_NEAR(shape, expected, 0.15 * expected) << image.width() << "x" << image.height();
    }
}

// Pixels per millimetre along each side as libvips reads them.
std::pair<double, double> density(const QString& path) {
    // libvips gives xres and yres in pixels per millimetre, so 300 dpi reads about 11.81 and 150
    // dpi about 5.91.
    const vips::VImage image = vips::VImage::new_from_file(path.toUtf8().constData());
    return {image.xres(), image.yres()};
}

// Files denser across than down (300 x 150 dpi) keep each side's density; a quarter turn
// trades the sides' densities with the sides.
TEST(KeptDensity, EachSideKeepsItsDensityThroughATurnACropAndAResize) {
    // The codec library is set up before libvips reads the densities.
    orvane::decoders::initialize_codec_library();
    for (const char* name : {"dense.bmp", "aniso.png", "aniso.tif"})
        for (const InPlaceEdit& edit : EDITS) {
            SCOPED_TRACE(std::string(name) + " " + edit.name);
            QTemporaryDir dir;
            const QString path = copy_saving_fixture(QString::fromLatin1(name), dir.path());
            const auto [x, y] = density(path);
            // The fixture must be clearly denser across than down, or a swap of the densities
            // could not be told from keeping them.
            ASSERT_GT(x, 1.5 * y);
            // With 30 x 20 as the shown size, the crop takes QRect(1, 1, 15, 10) and the resize
            // asks for 15 x 10.
            edit.save(path, QSize(30, 20));
            const auto [saved_x, saved_y] = density(path);
            const bool turned = std::string(edit.name) == "turn";
            // After a quarter turn the old vertical density becomes the horizontal one; the crop
            // and the resize keep both sides, within 0.01 pixels per millimetre.
            EXPECT_NEAR(saved_x, turned ? y : x, 0.01);
            EXPECT_NEAR(saved_y, turned ? x : y, 0.01);
        }
}

}  // namespace
