/*
 * Tests exif_sections, which reads an ExifReader and returns titled InfoSection lists of
 * label/value rows plus an optional GPS position. Each test builds tags with Exiv2, encodes them
 * with exif_blob (with or without the "Exif\0\0" prefix), reads them back through
 * ExifReader::from_blob and checks single rows by section title and label. The cases pin down
 * camera naming, number formats with round-half-to-even, date reshaping, text cleaning and
 * cutting, the Photo sub-directory's precedence, section order, GPS parsing and rejection, and
 * malformed blobs. A last test sends sample JPEGs through decode, whose record puts the file and
 * image sections before the EXIF ones.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

#include "decoders/decode.h"
#include "decoders/metadata/exif_reader.h"
#include "decoders/metadata/info_sections.h"
#include "exif_blob.h"
#include "media_test_util.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using testing::exif_blob;

// Sends the tags through Exiv2's encoder and back through the reader, so each test sees bytes laid
// out as a file carries them; prefix selects which of the two blob forms is read.
ExifSections sections_of(const Exiv2::ExifData& data, bool prefix = false) {
    return exif_sections(ExifReader::from_blob(exif_blob(data, prefix)));
}

// The value of a row, or "<absent>" when the section or the row is missing.
QString row(const ExifSections& result, const QString& title, const QString& label) {
    // Every section with the title is searched, not only the first, and the first matching label
    // wins.
    for (const InfoSection& section : result.sections) {
        if (section.title != title) continue;
        for (const auto& [l, v] : section.rows)
            if (l == label) return v;
    }
    return QStringLiteral("<absent>");
}

// Section titles in result order, used both to check ordering and to check that an empty section
// is left out.
QStringList titles(const ExifSections& result) {
    QStringList out;
    for (const InfoSection& section : result.sections) out << section.title;
    return out;
}

// An empty make or model means that tag is not written at all.
struct CameraCase {
    const char* make;
    const char* model;
    const char* expected;
};

// The expectations show the rule: when the model already contains the make, ignoring case and
// anywhere in it, the model alone is shown; otherwise make and model are joined with one space;
// either one stands alone when the other is missing; outer spaces are trimmed.
TEST(ExifSections, CameraNameMergesMakeIntoModel) {
    const CameraCase cases[] = {
        {"Canon", "Canon EOS R5", "Canon EOS R5"},
        {"NIKON CORPORATION", "D750", "NIKON CORPORATION D750"},
        {"SONY", "ILCE-7M3", "SONY ILCE-7M3"},
        {"samsung", "Galaxy S21 SAMSUNG", "Galaxy S21 SAMSUNG"},
        {"", "X100V", "X100V"},
        {"FUJIFILM", "", "FUJIFILM"},
        {"  Apple ", " iPhone 12  ", "Apple iPhone 12"},
    };
    for (const CameraCase& c : cases) {
        Exiv2::ExifData data;
        // Testing the first character skips the tag for an empty string, so the missing-tag path
        // is exercised, not an empty tag.
        if (*c.make) data["Exif.Image.Make"] = c.make;
        if (*c.model) data["Exif.Image.Model"] = c.model;
        // The merged name is the row labelled "Câmera" inside the section of the same title; the
        // streamed text names the failing case.
        EXPECT_EQ(row(sections_of(data), "Câmera", "Câmera"), QString::fromUtf8(c.expected))
            << c.make << " / " << c.model;
    }
}

// One tag value and its expected row; "<absent>" as expected means the row must not be produced.
struct NumberCase {
    const char* key;
    Exiv2::Rational value;
    const char* label;
    const char* expected;
};

// Exposures under a second show 1/N, with N the inverse rounded half to even: 4/10 gives 2.5 and
// then "1/2 s". Whole seconds drop the decimal ("30 s"), 3/2 gives "1.5 s", and a zero numerator
// or denominator gives no row. Apertures drop a ".0" (f/10), but compensation keeps one decimal
// and an explicit sign, so -1/1 reads "-1.0 EV" and 1/4 reads "+0.2 EV"; a zero value gives no
// row.
TEST(ExifSections, ExposureApertureAndCompensationFormats) {
    const NumberCase cases[] = {
        {"Exif.Photo.ExposureTime", {1, 3}, "Exposição", "1/3 s"},
        {"Exif.Photo.ExposureTime", {4, 10}, "Exposição", "1/2 s"},  // 2.5 rounds to even
        {"Exif.Photo.ExposureTime", {1, 250}, "Exposição", "1/250 s"},
        {"Exif.Photo.ExposureTime", {30, 1}, "Exposição", "30 s"},
        {"Exif.Photo.ExposureTime", {3, 2}, "Exposição", "1.5 s"},
        {"Exif.Photo.ExposureTime", {0, 1}, "Exposição", "<absent>"},
        {"Exif.Photo.ExposureTime", {1, 0}, "Exposição", "<absent>"},
        {"Exif.Photo.FNumber", {10, 1}, "Abertura", "f/10"},
        {"Exif.Photo.FNumber", {18, 10}, "Abertura", "f/1.8"},
        {"Exif.Photo.FNumber", {28, 10}, "Abertura", "f/2.8"},
        {"Exif.Photo.FNumber", {4, 1}, "Abertura", "f/4"},
        {"Exif.Photo.FNumber", {0, 1}, "Abertura", "<absent>"},
        {"Exif.Photo.FocalLength", {50, 1}, "Distância focal", "50 mm"},
        {"Exif.Photo.FocalLength", {0, 1}, "Distância focal", "<absent>"},
        {"Exif.Photo.ExposureBiasValue", {7, 10}, "Compensação", "+0.7 EV"},
        {"Exif.Photo.ExposureBiasValue", {-1, 1}, "Compensação", "-1.0 EV"},
        {"Exif.Photo.ExposureBiasValue", {1, 4}, "Compensação", "+0.2 EV"},  // 0.25 to even
        {"Exif.Photo.ExposureBiasValue", {0, 3}, "Compensação", "<absent>"},
    };
    for (const NumberCase& c : cases) {
        Exiv2::ExifData data;
        // Only the exposure bias is a signed rational in EXIF, so it alone keeps the signed type;
        // the other tags are stored as unsigned rationals.
        if (std::string(c.key) == "Exif.Photo.ExposureBiasValue")
            data[c.key] = c.value;  // signed rational
        else
            data[c.key] = Exiv2::URational(c.value.first, c.value.second);
        // All four tags land in the "Câmera" section under their own labels.
        EXPECT_EQ(row(sections_of(data), "Câmera", QString::fromUtf8(c.label)),
                  QString::fromUtf8(c.expected))
            << c.key << " " << c.value.first << "/" << c.value.second;
    }
}

// A nonzero 35 mm equivalent is appended in parentheses after the real focal length: 42/10 becomes
// "4.2 mm (equiv. 26 mm)".
TEST(ExifSections, FocalLengthWithItsEquivalent) {
    Exiv2::ExifData data;
    data["Exif.Photo.FocalLength"] = Exiv2::URational(42, 10);
    data["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t(26);
    EXPECT_EQ(row(sections_of(data), "Câmera", "Distância focal"), "4.2 mm (equiv. 26 mm)");

    // Assigning to the same key replaces the value; an equivalent of zero is dropped and only the
    // real focal length remains.
    data["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t(0);
    EXPECT_EQ(row(sections_of(data), "Câmera", "Distância focal"), "4.2 mm");
}

// 0x19 has its low bit set and 0x10 does not; in EXIF that bit records whether the flash fired,
// which matches the two expected rows. White balance 1 reads "Manual" and 0 "Automático".
TEST(ExifSections, IsoFlashAndWhiteBalance) {
    Exiv2::ExifData data;
    data["Exif.Photo.ISOSpeedRatings"] = uint16_t(3200);
    data["Exif.Photo.Flash"] = uint16_t(0x19);  // fired, auto mode
    data["Exif.Photo.WhiteBalance"] = uint16_t(1);
    ExifSections result = sections_of(data);
    EXPECT_EQ(row(result, "Câmera", "ISO"), "3200");
    EXPECT_EQ(row(result, "Câmera", "Flash"), "Disparou");
    EXPECT_EQ(row(result, "Câmera", "Balanço de branco"), "Manual");

    Exiv2::ExifData other;
    Exiv2::UShortValue isos;
    // Parsing "400 800" gives one tag with two values; the ISO row shows only the first.
    isos.read("400 800");
    other.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), &isos);
    other["Exif.Photo.Flash"] = uint16_t(0x10);
    other["Exif.Photo.WhiteBalance"] = uint16_t(0);
    result = sections_of(other);
    EXPECT_EQ(row(result, "Câmera", "ISO"), "400");
    EXPECT_EQ(row(result, "Câmera", "Flash"), "Não disparou");
    EXPECT_EQ(row(result, "Câmera", "Balanço de branco"), "Automático");

    // An ISO of zero produces no row.
    Exiv2::ExifData zero;
    zero["Exif.Photo.ISOSpeedRatings"] = uint16_t(0);
    EXPECT_EQ(row(sections_of(zero), "Câmera", "ISO"), "<absent>");
}

// Only the full "YYYY:MM:DD HH:MM:SS" form is reshaped to day/month/year; a date alone, dashes or
// trailing text leave the stored text as it is.
TEST(ExifSections, PhotoDateIsReshapedOnlyInTheExifForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"2023:05:01 12:34:56", "01/05/2023 12:34:56"},
        {"2023:05:01", "2023:05:01"},
        {"2023-05-01 12:34:56", "2023-05-01 12:34:56"},
        {"2023:05:01 12:34:56 extra", "2023:05:01 12:34:56 extra"},
    };
    for (const auto& [stored, shown] : cases) {
        Exiv2::ExifData data;
        data["Exif.Photo.DateTimeOriginal"] = stored;
        EXPECT_EQ(row(sections_of(data), "Detalhes", "Data da foto"), QString::fromUtf8(shown));
    }
    // With no DateTimeOriginal, the image directory's DateTime fills the same row and is reshaped
    // the same way.
    Exiv2::ExifData fallback;
    fallback["Exif.Image.DateTime"] = "2021:12:31 23:59:00";
    EXPECT_EQ(row(sections_of(fallback), "Detalhes", "Data da foto"), "31/12/2021 23:59:00");
}

// The description is cut to 200 characters with nothing appended, the software name is trimmed,
// and whitespace alone yields no row at all.
TEST(ExifSections, TextRowsAreCleanedAndCut) {
    Exiv2::ExifData data;
    data["Exif.Image.ImageDescription"] = std::string(500, 'd');
    data["Exif.Image.Software"] = "  Editor 2.1  ";
    data["Exif.Image.Copyright"] = "   ";  // nothing left after cleaning: no row
    // Bytes with an invalid UTF-8 byte and NULs, as UNDEFINED.
    testing::set_bytes(data, "Exif.Image.Artist", QByteArray("\0 Jo\xff\xc3\xa3o\0 ", 10));
    const ExifSections result = sections_of(data);
    EXPECT_EQ(row(result, "Detalhes", "Descrição"), QString(200, QLatin1Char('d')));
    EXPECT_EQ(row(result, "Detalhes", "Programa"), "Editor 2.1");
    EXPECT_EQ(row(result, "Detalhes", "Autor"), QString::fromUtf8("João"));
    EXPECT_EQ(row(result, "Detalhes", "Direitos"), "<absent>");
}

// In UTF-16 the input is 199 + 4 = 203 units. A cut at 200 characters keeps the letters and the
// first emoji whole (199 + 2 = 201 units) and drops the second, instead of splitting a surrogate
// pair at unit 200.
TEST(ExifSections, CutCountsCharactersNotHalvesOfPairs) {
    Exiv2::ExifData data;
    // 199 letters and then emoji (each a surrogate pair in UTF-16)
    data["Exif.Image.ImageDescription"] =
        std::string(199, 'a') + "\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7";
    const QString shown = row(sections_of(data), "Detalhes", "Descrição");
    EXPECT_EQ(shown.size(), 201);  // 199 + one whole pair
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8("\xF0\x9F\x93\xB7")));
}

// A tag present in both the Photo sub-directory and the main image directory is read from the
// sub-directory: the 2020 date wins, and the make written under the Photo group by tag number wins
// while the model still comes from the main directory.
TEST(ExifSections, ExifSubDirectoryWinsUnlessEmpty) {
    Exiv2::ExifData data;
    data["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
    data["Exif.Image.DateTimeOriginal"] = "1999:09:09 09:09:09";
    testing::set_ascii(data, "Exif.Photo.0x010f", "Sony");  // Make, in the sub-directory
    data["Exif.Image.Make"] = "Canon";
    data["Exif.Image.Model"] = "A1";
    ExifSections result = sections_of(data);
    EXPECT_EQ(row(result, "Detalhes", "Data da foto"), "02/01/2020 03:04:05");
    EXPECT_EQ(row(result, "Câmera", "Câmera"), "Sony A1");

    // An empty value in the sub-directory does not win; the main directory's Software value is
    // shown instead.
    Exiv2::ExifData empty_sub;
    testing::set_ascii(empty_sub, "Exif.Photo.0x0131", "");  // Software, empty there
    empty_sub["Exif.Image.Software"] = "Main Software";
    EXPECT_EQ(row(sections_of(empty_sub), "Detalhes", "Programa"), "Main Software");
}

// Sections come in the fixed order Câmera, Detalhes, Local, and the result is the same whether or
// not the blob starts with the "Exif\0\0" prefix.
TEST(ExifSections, SectionOrderAndPrefixedBlobs) {
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = "Canon";
    data["Exif.Image.Artist"] = "Ana";
    data["Exif.GPSInfo.GPSLatitude"] = "10/1 0/1 0/1";
    data["Exif.GPSInfo.GPSLongitude"] = "20/1 0/1 0/1";
    const ExifSections plain = sections_of(data, false);
    const ExifSections prefixed = sections_of(data, true);
    EXPECT_EQ(titles(plain), (QStringList{"Câmera", "Detalhes", "Local"}));
    EXPECT_EQ(plain.sections, prefixed.sections);
    EXPECT_EQ(plain.gps, prefixed.gps);

    // Sections with no rows are omitted, so only "Detalhes" remains.
    Exiv2::ExifData only_details;
    only_details["Exif.Image.Artist"] = "Ana";
    EXPECT_EQ(titles(sections_of(only_details)), QStringList{"Detalhes"});
}

struct GpsCase {
    const char* latitude;
    const char* latitude_ref;
    const char* longitude;
    const char* longitude_ref;
    const char* altitude;     // empty: no tag
    int altitude_ref;         // -1: no tag
    const char* coordinates;  // nullptr: no position
    const char* altitude_row;
};

// First case traced: 23 + 33/60 + 18.19/3600 = 23.555053, made negative by "S"; the longitude
// gives 46.633300, negative by "W"; the altitude 760.5 rounds half to even to 760. An altitude
// reference of 1 turns 430 into "-430 m". The cases with a null coordinate text are rejected: a
// position of exactly 0,0, two components instead of three, a zero denominator, or a latitude
// above 90.
TEST(ExifSections, GpsPositionAndLocalSection) {
    const GpsCase cases[] = {
        {"23/1 33/1 1819/100", "S", "46/1 37/1 5988/100", "W", "7605/10", -1,
         "-23.555053, -46.633300", "760 m"},  // 760.5 rounds to even
        {"36/1 26/1 5388/100", "N", "116/1 51/1 18/1", "W", "", -1, "36.448300, -116.855000",
         "<absent>"},
        {"31/1 30/1 0/1", "N", "35/1 30/1 0/1", "E", "430/1", 1, "31.500000, 35.500000",
         "-430 m"},  // below sea level
        // Rationals past 2^31 are unsigned numbers, not negative ones.
        {"47/1 12/1 2564660003/100000000", "N", "8/1 30/1 0/1", "E", "3000000000/1000000", -1,
         "47.207124, 8.500000", "3000 m"},
        {"0/1 0/1 0/1", "N", "0/1 0/1 0/1", "E", "10/1", -1, nullptr, ""},
        {"10/1 0/1", "N", "20/1 0/1 0/1", "E", "", -1, nullptr, ""},       // two components
        {"10/1 0/0 0/1", "N", "20/1 0/1 0/1", "E", "", -1, nullptr, ""},   // zero denominator
        {"120/1 0/1 0/1", "N", "20/1 0/1 0/1", "E", "", -1, nullptr, ""},  // off the globe
    };
    for (const GpsCase& c : cases) {
        Exiv2::ExifData data;
        Exiv2::URationalValue latitude, longitude;
        // URationalValue::read parses the "n/d n/d n/d" text into one rational per component.
        latitude.read(c.latitude);
        longitude.read(c.longitude);
        data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
        data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
        data["Exif.GPSInfo.GPSLatitudeRef"] = c.latitude_ref;
        data["Exif.GPSInfo.GPSLongitudeRef"] = c.longitude_ref;
        if (*c.altitude) {
            Exiv2::URationalValue altitude;
            altitude.read(c.altitude);
            data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitude"), &altitude);
        }
        // The reference is written as text; Exiv2 parses it into the tag's own numeric type.
        if (c.altitude_ref >= 0)
            data["Exif.GPSInfo.GPSAltitudeRef"] = std::to_string(c.altitude_ref);

        const ExifSections result = sections_of(data);
        // A rejected position removes the whole "Local" section, even when an altitude tag is
        // present as in the 0,0 case.
        if (!c.coordinates) {
            EXPECT_FALSE(result.gps.has_value()) << c.latitude;
            EXPECT_FALSE(titles(result).contains("Local")) << c.latitude;
            continue;
        }
        ASSERT_TRUE(result.gps.has_value()) << c.latitude;
        EXPECT_EQ(row(result, "Local", "Coordenadas"), c.coordinates);
        EXPECT_EQ(row(result, "Local", "Altitude"), QString::fromUtf8(c.altitude_row));
        // The GPS struct must hold the same signed degrees as the row text, to six decimals.
        EXPECT_EQ(QString::asprintf("%.6f, %.6f", result.gps->latitude, result.gps->longitude),
                  c.coordinates);
    }
}

// No reader at all, or an empty blob, gives no sections.
TEST(ExifSections, NoExifOrMalformedExifGivesNothing) {
    EXPECT_TRUE(exif_sections(std::nullopt).sections.empty());
    EXPECT_TRUE(exif_sections(ExifReader::from_blob(QByteArray())).sections.empty());

    Exiv2::ExifData data;
    data["Exif.Image.Make"] = "Canon";
    data["Exif.Image.Model"] = "EOS";
    data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 60);
    data["Exif.GPSInfo.GPSLatitude"] = "10/1 0/1 0/1";
    data["Exif.GPSInfo.GPSLongitude"] = "20/1 0/1 0/1";
    // A valid prefixed blob that yields rows in all three sections; it is the starting point of
    // the mutations below.
    const QByteArray blob = exif_blob(data, true);

    // A short hand-made blob that must give neither sections nor a position.
    const QByteArray garbage("Exif\0\0II*\0\x08\0\0\0\xff\xff\xff\xff", 18);
    const ExifSections broken = exif_sections(ExifReader::from_blob(garbage));
    EXPECT_TRUE(broken.sections.empty());
    EXPECT_FALSE(broken.gps.has_value());

    // Truncated and bit-flipped copies never throw; whatever is read stays well-formed.
    QRandomGenerator random(1234);
    // Every third round truncates to a random length below the full size; the other rounds flip
    // between one and five random bits, since the flip count is 1 + round % 5.
    for (int round = 0; round < 300; ++round) {
        QByteArray mutated = blob;
        if (round % 3 == 0) {
            mutated.truncate(random.bounded(static_cast<int>(blob.size())));
        } else {
            for (int flips = 0; flips < 1 + round % 5; ++flips) {
                const int at = random.bounded(static_cast<int>(mutated.size()));
                mutated[at] = static_cast<char>(mutated[at] ^ (1 << random.bounded(8)));
            }
        }
        const ExifSections result = exif_sections(ExifReader::from_blob(mutated));
        // Whatever survives parsing, no section may be emitted without rows; an exception thrown
        // here fails the test.
        for (const InfoSection& section : result.sections) EXPECT_FALSE(section.rows.empty());
    }
}

}  // namespace
}  // namespace orvane::decoders

namespace orvane::decoders {
namespace {

// Real sample JPEGs through the full decode path, where the record's info starts with the file and
// image sections.
TEST(ExifSections, SampleJpegsThroughDecode) {
    ORVANE_REQUIRE_SAMPLES();
    const QDir samples(testing::samples_dir());
    {
        // Furnace Creek lies below sea level: altitude reference 1.
        const Decoded record =
            decode(samples.filePath(QStringLiteral("jpg-gps/FurnaceCreekInn.jpg")));
        // ASSERT stops this test case at the first failure, since the following checks read record
        // fields that need a successful decode.
        ASSERT_TRUE(record.ok());
        ASSERT_TRUE(record.gps.has_value());
        EXPECT_NEAR(record.gps->latitude, 36.448333, 1e-6);
        EXPECT_NEAR(record.gps->longitude, -116.855, 1e-6);
        EXPECT_EQ(testing::info_value(record, "Local", "Coordenadas"), "36.448333, -116.855000");
        EXPECT_EQ(testing::info_value(record, "Local", "Altitude"), "-14 m");
        EXPECT_EQ(testing::info_value(record, "Câmera", "Câmera"), "Canon PowerShot S5 IS");
        EXPECT_EQ(testing::info_value(record, "Câmera", "Exposição"), "1/1000 s");
        EXPECT_EQ(testing::info_value(record, "Câmera", "Abertura"), "f/4");
        EXPECT_EQ(testing::info_value(record, "Câmera", "Compensação"), "<absent>");
        EXPECT_EQ(testing::info_value(record, "Detalhes", "Data da foto"), "08/05/2008 09:54:28");
        QStringList order;
        for (const InfoSection& section : record.info) order << section.title;
        // decode puts "Arquivo" and "Imagem" before the sections read from EXIF, which keep their
        // own order.
        EXPECT_EQ(order, (QStringList{"Arquivo", "Imagem", "Câmera", "Detalhes", "Local"}));
    }
    {
        const Decoded record = decode(samples.filePath(QStringLiteral("jpg-gps/exiv2-bug528.jpg")));
        ASSERT_TRUE(record.ok());
        EXPECT_EQ(testing::info_value(record, "Local", "Coordenadas"), "47.616117, 1.516928");
        EXPECT_EQ(testing::info_value(record, "Local", "Altitude"), "86 m");
        EXPECT_EQ(testing::info_value(record, "Câmera", "Compensação"), "+0.3 EV");
    }
    {
        // A GPS directory with a one-value latitude and no longitude: no position.
        const Decoded record = decode(samples.filePath(QStringLiteral("jpg-gps/exif_gps.jpg")));
        ASSERT_TRUE(record.ok());
        // Without a valid position there is no GPS struct and no coordinates row.
        EXPECT_FALSE(record.gps.has_value());
        EXPECT_EQ(testing::info_value(record, "Local", "Coordenadas"), "<absent>");
        EXPECT_EQ(testing::info_value(record, "Câmera", "Câmera"), "Make XXX-XXX");
    }
}

}  // namespace
}  // namespace orvane::decoders
