#include "library/photo_metadata.h"

#include <cmath>

#include <QDate>
#include <QTime>

#include "decoders/metadata/exif_reader.h"

namespace orvane::library {
namespace {

using decoders::ExifReader;

std::optional<QString> capture_date(const ExifReader& exif) {
    static const char* const KEYS[] = {
        "Exif.Photo.DateTimeOriginal",  // tag 36867 in the Exif sub-directory
        "Exif.Image.DateTimeOriginal",  // tag 36867 in the main directory
        "Exif.Image.DateTime",          // tag 306
    };
    QString value;
    for (const char* key : KEYS) {
        const std::optional<QString> text = exif.text(key);
        if (text && !text->trimmed().isEmpty()) {
            value = *text;
            break;
        }
    }
    if (value.isEmpty()) return std::nullopt;
    // "YYYY:MM:DD HH:MM:SS"; the date and the time are checked apart so that no time zone rule
    // can turn a valid clock reading into an invalid one.
    const QString head = value.left(19);
    if (head.size() != 19 || head[10] != u' ') return std::nullopt;
    const QDate date = QDate::fromString(head.left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(head.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Degrees, minutes and seconds of a GPS coordinate tag as decimal degrees; nothing when the tag
// does not hold three numbers.
std::optional<double> coordinate(const ExifReader& exif, const char* key, const char* ref_key) {
    if (exif.count(key) < 3) return std::nullopt;
    // A component that is no number (a zero denominator) makes the coordinate NaN, which the
    // bounds test then refuses.
    const double nan = std::nan("");
    const double degrees = exif.real(key, 0).value_or(nan);
    const double minutes = exif.real(key, 1).value_or(nan);
    const double seconds = exif.real(key, 2).value_or(nan);
    double value = degrees + minutes / 60.0 + seconds / 3600.0;
    // The reference may be stored as text or as bytes; either way one letter, maybe NUL-ended.
    QByteArray ref = exif.bytes(ref_key).value_or(QByteArray());
    while (!ref.isEmpty() && (ref.back() == '\0' || ref.back() == ' ')) ref.chop(1);
    if (ref == "S" || ref == "W") value = -value;
    return value;
}

bool within(const std::optional<double>& value, double bound) {
    return value && !std::isnan(*value) && *value >= -bound && *value <= bound;
}

}  // namespace

PhotoMetadata photo_metadata(const QString& path) {
    PhotoMetadata result;
    const std::optional<ExifReader> exif = ExifReader::from_file(path);
    if (!exif) return result;
    result.captured = capture_date(*exif);

    constexpr const char* LATITUDE = "Exif.GPSInfo.GPSLatitude";
    constexpr const char* LONGITUDE = "Exif.GPSInfo.GPSLongitude";
    if (exif->count(LATITUDE) == 0 || exif->count(LONGITUDE) == 0) return result;
    // A coordinate of the wrong shape ends the reading; what was read before it is kept.
    result.latitude = coordinate(*exif, LATITUDE, "Exif.GPSInfo.GPSLatitudeRef");
    if (!result.latitude) return result;
    result.longitude = coordinate(*exif, LONGITUDE, "Exif.GPSInfo.GPSLongitudeRef");
    if (!result.longitude) return result;
    if (!within(result.latitude, 90.0) || !within(result.longitude, 180.0)) {
        result.latitude.reset();
        result.longitude.reset();
    }
    return result;
}

}  // namespace orvane::library
