// Ratings, keywords, camera, lens and exposure read from files and their XMP sidecars, written
// the way the common photo managers write them (tests/fixtures/library/tags/make_fixtures.sh).
#include <cmath>

#include <QDir>

#include "../catalogue_test_support.h"
#include "library/photo_metadata.h"

namespace orvane::library {
namespace {

// An empty name gives an empty QString, which the cases use to mean "no sidecar".
QString tag_fixture(const char* name) {
    return name[0] ? testing::fixture(QStringLiteral("library/tags/") + name) : QString();
}

// Every field defaults to empty, so a case lists only the fields it expects; any field left out
// must come back empty.
struct Expected {
    std::optional<int> rating{};
    QStringList keywords{};
    std::optional<QString> camera{};
    std::optional<QString> lens{};
    std::optional<double> focal_length{};
    std::optional<double> aperture{};
    std::optional<double> exposure{};
    std::optional<int> iso{};
};

// Every field is compared. The three doubles go through near, which accepts a difference under
// 1e-6 and requires both values to be set or both empty.
void expect_tags(const decoders::PhotoTags& got, const Expected& want) {
    EXPECT_EQ(got.rating, want.rating);
    EXPECT_EQ(got.keywords, want.keywords);
    EXPECT_EQ(got.camera, want.camera);
    EXPECT_EQ(got.lens, want.lens);
    auto near = [](const std::optional<double>& a, const std::optional<double>& b) {
        return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 1e-6);
    };
    EXPECT_TRUE(near(got.focal_length, want.focal_length));
    EXPECT_TRUE(near(got.aperture, want.aperture));
    EXPECT_TRUE(near(got.exposure, want.exposure));
    EXPECT_EQ(got.iso, want.iso);
}

// The EXIF camera, lens and exposure shared by several fixtures. Rating and keywords stay empty
// for canon_with to fill in.
const Expected CANON{.camera = QStringLiteral("Canon EOS R6"),
                     .lens = QStringLiteral("RF24-105mm F4 L IS USM"),
                     .focal_length = 50,
                     .aperture = 4,
                     .exposure = 1 / 250.0,
                     .iso = 400};

// The lens defaults to CANON's, so a case passes one only when a sidecar replaces it.
Expected canon_with(std::optional<int> rating, QStringList keywords,
                    std::optional<QString> lens = CANON.lens) {
    Expected e = CANON;
    e.rating = rating;
    e.keywords = std::move(keywords);
    e.lens = std::move(lens);
    return e;
}

TEST(PhotoTags, EverySourceOfEachFieldAndTheSidecarRule) {
    struct Case {
        const char* what;
        const char* file;
        const char* sidecar;
        Expected expected;
    };
    // A case with an empty sidecar name reads the file alone.
    const Case cases[] = {
        {"darktable: EXIF in the file, rating and keywords in NAME.EXT.xmp; hierarchical paths "
         "give their leaf, darktable's own paths none",
         "darktable.jpg", "darktable.jpg.xmp",
         canon_with(4, {"praia", QString::fromUtf8("família"), "Ana"})},
        {"the same file without its sidecar", "darktable.jpg", "", canon_with({}, {})},
        {"digiKam: XMP and IPTC keywords merged without repeats in another letter case; the "
         "XMP rating over the MicrosoftPhoto percentage; the make named once",
         "digikam.jpg", "",
         Expected{.rating = 2,
                  .keywords = {"viagem", "Porto", "Lisboa"},
                  .camera = QStringLiteral("NIKON D750"),
                  .iso = 3200}},
        {"NAME.xmp wins field by field: its rejection and lens over the file's; the file's "
         "keywords stay, the sidecar has none",
         "sidecar_name.jpg", "sidecar_name.xmp",
         canon_with(-1, {"arquivo"}, QStringLiteral("EF50mm f/1.8 STM"))},
        {"camera and exposure from XMP alone", "xmp_only.jpg", "",
         Expected{.rating = 1,
                  .camera = QStringLiteral("Apple iPhone 12"),
                  .focal_length = 4.2,
                  .aperture = 1.6,
                  .exposure = 1 / 60.0,
                  .iso = 64}},
        {"a sidecar that is not XML leaves the file's tags", "broken_sidecar.jpg",
         "broken_sidecar.jpg.xmp", canon_with({}, {})},
        {"an XMP packet that is not XML leaves the EXIF fields", "broken_xmp.jpg", "",
         canon_with({}, {})},
        {"no tags at all", "both_sidecars.jpg", "", Expected{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For an empty sidecar name tag_fixture returns an empty QString, and photo_metadata gets
        // no sidecar.
        const PhotoMetadata metadata = photo_metadata(tag_fixture(c.file), tag_fixture(c.sidecar));
        expect_tags(metadata.tags, c.expected);
    }
}

TEST(PhotoTags, MalformedXmpKeepsTheDateOfTheSameReading) {
    // The same broken_xmp.jpg whose tag case above expects no XMP fields still yields its capture
    // date.
    const PhotoMetadata metadata = photo_metadata(tag_fixture("broken_xmp.jpg"));
    EXPECT_EQ(metadata.captured, QStringLiteral("2022-03-04"));
}

// Fields that only real cameras' files carry: a lens known by its makernote number, a rating
// in the main EXIF directory.
TEST(PhotoTags, MakernoteLensAndExifRatingOfRealFiles) {
    ORVANE_REQUIRE_SAMPLES();
    const QString samples = testing::samples_dir();
    struct Case {
        const char* file;
        std::optional<int> rating;
        std::optional<QString> lens;
        std::optional<QString> camera;
    };
    const Case cases[] = {
        {"pef/jolstravatnet_K3II_truncated.pef", std::nullopt,
         QStringLiteral("smc PENTAX-DA* 16-50mm F2.8 ED AL [IF] SDM"), std::nullopt},
        {"jpg-gps/exiv2-bug528.jpg", 3, std::nullopt, std::nullopt},
        {"cr3/Canon-R6-pruned.CR3", std::nullopt, QStringLiteral("RF70-200mm F2.8 L IS USM"),
         QStringLiteral("Canon EOS R6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QDir(samples).filePath(c.file);
        // GTEST_SKIP returns from the whole test body, so a missing sample also skips the cases
        // after it.
        if (!QFileInfo::exists(path)) GTEST_SKIP() << "sample " << c.file << " is absent";
        const decoders::PhotoTags tags = photo_metadata(path).tags;
        // Fields a case leaves empty are not checked at all, since the real files may carry values
        // for them.
        if (c.rating) {
            EXPECT_EQ(tags.rating, c.rating);
        }
        if (c.lens) {
            EXPECT_EQ(tags.lens, c.lens);
        }
        if (c.camera) {
            EXPECT_EQ(tags.camera, c.camera);
        }
    }
}

}  // namespace
}  // namespace orvane::library
