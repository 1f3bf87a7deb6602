#include "library/photo_metadata.h"

#include <cmath>

#include <QDate>
#include <QRegularExpression>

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
    return capture_date_of(value);
}

}  // namespace

std::optional<QString> capture_date_of(const QString& value) {
    // The pattern "%Y:%m:%d %H:%M:%S" as the usual time parsers read it: a four-digit year; month,
    // day, hour, minute and second of one or two digits (the day may also be a space and a digit);
    // the space matches any run of white space; nothing may follow. The time is checked only for
    // its ranges, so that no time zone rule can turn a valid clock reading into an invalid one.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4}):(1[0-2]|0[1-9]|[1-9]):(3[01]|[12][0-9]|0[1-9]|[1-9]| [1-9])\\s+"
                       "(2[0-3]|[01][0-9]|[0-9]):([0-5][0-9]|[0-9]):(6[01]|[0-5][0-9]|[0-9])$"));
    const QRegularExpressionMatch match = pattern.match(value.left(19));
    if (!match.hasMatch() || match.captured(6).toInt() > 59) return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).trimmed().toInt());
    if (!date.isValid()) return std::nullopt;
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

namespace {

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
