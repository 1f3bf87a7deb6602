#include "decoders/metadata/exif_facts.h"

#include <cmath>

#include "decoders/metadata/exif_reader.h"

namespace orvane::decoders {
namespace {

std::optional<QString> capture_text(const ExifReader& exif) {
    static const char* const KEYS[] = {
        "Exif.Photo.DateTimeOriginal",  // tag 36867 in the Exif sub-directory
        "Exif.Image.DateTimeOriginal",  // tag 36867 in the main directory
        "Exif.Image.DateTime",          // tag 306
    };
    for (const char* key : KEYS) {
        const std::optional<QString> text = exif.text(key);
        if (text && !text->trimmed().isEmpty()) return text;
    }
    return std::nullopt;
}

// Degrees, minutes and seconds of a GPS coordinate tag as decimal degrees; nothing when the tag
// does not hold three numbers.
std::optional<double> coordinate(const ExifReader& exif, const char* key, const char* ref_key) {
    if (exif.count(key) < 3) return std::nullopt;
    // A component that is no number (a zero denominator) makes the coordinate NaN, which the
    // catalogue's bounds test then refuses.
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

}  // namespace

ExifFacts read_exif_facts(const QString& path) {
    ExifFacts facts;
    const std::optional<ExifReader> exif = ExifReader::from_file(path);
    if (!exif) return facts;
    facts.found = true;
    facts.capture_text = capture_text(*exif);
    constexpr const char* LATITUDE = "Exif.GPSInfo.GPSLatitude";
    constexpr const char* LONGITUDE = "Exif.GPSInfo.GPSLongitude";
    facts.has_position = exif->count(LATITUDE) > 0 && exif->count(LONGITUDE) > 0;
    if (!facts.has_position) return facts;
    facts.latitude = coordinate(*exif, LATITUDE, "Exif.GPSInfo.GPSLatitudeRef");
    facts.longitude = coordinate(*exif, LONGITUDE, "Exif.GPSInfo.GPSLongitudeRef");
    return facts;
}

}  // namespace orvane::decoders
