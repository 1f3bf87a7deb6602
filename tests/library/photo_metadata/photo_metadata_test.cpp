// Capture date and GPS position read from the EXIF data of the committed JPEG fixtures.
#include <cmath>

#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "library/photo_metadata.h"

namespace orvane::library {
namespace {

TEST(PhotoMetadata, DateAndPositionOfEachFixture) {
    struct Case {
        const char* file;
        std::optional<QString> captured;
        std::optional<double> latitude;
        std::optional<double> longitude;
    };
    const Case cases[] = {
        // Exif sub-directory date; 23° 33' 0" S and 46° 38' 24" W.
        {"dated_gps.jpg", "2021-07-04", -23.55, -(46 + 38 / 60.0 + 24 / 3600.0)},
        // Only tag 306 (DateTime).
        {"datetime_only.jpg", "2019-12-31", std::nullopt, std::nullopt},
        // Tag 36867 of the main directory wins over tag 306.
        {"main_directory_date.jpg", "2018-02-03", std::nullopt, std::nullopt},
        // A latitude of 91 degrees empties both coordinates, the date stays.
        {"latitude_91.jpg", "2020-01-02", std::nullopt, std::nullopt},
        // A date that does not parse is left out; reading goes on to the position.
        {"bad_date.jpg", std::nullopt, 10.5, 20.01},
        // References stored as bytes instead of text.
        {"ref_as_bytes.jpg", std::nullopt, -0.5, -3.0},
        // A position needs both coordinates.
        {"latitude_only.jpg", std::nullopt, std::nullopt, std::nullopt},
        // A coordinate that is no number fails the bounds test: both go.
        {"zero_denominator.jpg", std::nullopt, std::nullopt, std::nullopt},
        {"no_exif.jpg", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PhotoMetadata got =
            photo_metadata(testing::fixture(QStringLiteral("library/") + c.file));
        EXPECT_EQ(got.captured, c.captured);
        ASSERT_EQ(got.latitude.has_value(), c.latitude.has_value());
        ASSERT_EQ(got.longitude.has_value(), c.longitude.has_value());
        if (c.latitude) {
            EXPECT_NEAR(*got.latitude, *c.latitude, 1e-9);
        }
        if (c.longitude) {
            EXPECT_NEAR(*got.longitude, *c.longitude, 1e-9);
        }
    }
}

TEST(PhotoMetadata, UnreadableFilesGiveNothing) {
    QTemporaryDir dir;
    testing::write_file(dir.filePath("garbage.jpg"), QByteArray(300, '\x7f'));
    testing::write_file(dir.filePath("empty.heic"), QByteArray());
    // The first bytes of a JPEG cut short inside its EXIF block.
    testing::write_file(dir.filePath("cut.jpg"),
                        testing::library_fixture("dated_gps.jpg").left(60));
    for (const char* name : {"garbage.jpg", "empty.heic", "cut.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        const PhotoMetadata got = photo_metadata(dir.filePath(name));
        EXPECT_FALSE(got.captured);
        EXPECT_FALSE(got.latitude);
        EXPECT_FALSE(got.longitude);
    }
}

}  // namespace
}  // namespace orvane::library
