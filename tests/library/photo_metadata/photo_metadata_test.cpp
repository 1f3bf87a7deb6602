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
        // Space-padded day and hour after a run of spaces: "2005:07: 5  9:05:32".
        {"space_padded_date.jpg", "2005-07-05", std::nullopt, std::nullopt},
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
        // EXIF rationals are unsigned: seconds of 2564660003/100000000 are 25.6466, not a
        // negative number.
        {"gps_large_seconds.jpg", std::nullopt, 47 + 12 / 60.0 + 25.6466 / 3600.0, 8.5},
        // A HEIC file tagged after it was made: its EXIF block is found in the container.
        {"tagged_later.heic", "2021-07-04", -23.55, -(46 + 38 / 60.0 + 24 / 3600.0)},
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

TEST(PhotoMetadata, CaptureDateTextForms) {
    struct Case {
        const char* text;
        std::optional<QString> date;
    };
    const Case cases[] = {
        {"2021:07:04 18:30:12", "2021-07-04"},
        {"2005:07:15  9:05:32", "2005-07-15"},  // a run of spaces, one-digit hour
        {"2005:7:5 9:5:3", "2005-07-05"},       // one-digit fields
        {"2005:07: 5 09:05:32", "2005-07-05"},  // space-padded day
        {"2005:07:15\t09:05:32", "2005-07-15"},
        {"2021:07:04 18:30:12.123+02:00", "2021-07-04"},  // cut to 19 characters first
        {"2021:07:04 18:30:12Z", "2021-07-04"},
        {"2005:7:5 9:5:3 extra", std::nullopt},  // ... and nothing may follow within them
        {"2020:02:29 00:00:00", "2020-02-29"},
        {"2021:02:29 00:00:00", std::nullopt},  // no such day
        {"2021:13:01 00:00:00", std::nullopt},
        {"2021:00:01 00:00:00", std::nullopt},
        {"2021:07:04 24:00:00", std::nullopt},
        {"2021:07:04 18:60:00", std::nullopt},
        {"2021:07:04 18:30:60", std::nullopt},  // no leap second in a calendar time
        {"2021: 7:04 18:30:12", std::nullopt},  // the month takes no space
        {"2021:07:04 18:30", std::nullopt},
        {"0000:01:01 00:00:00", std::nullopt},  // no year 0
        {"21:07:04 18:30:12", std::nullopt},
        {"2021-07-04 18:30:12", std::nullopt},
        {" 2021:07:04 18:30:12", std::nullopt},
        {"2021:07:0418:30:12", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(capture_date_of(c.text), c.date) << c.text;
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
