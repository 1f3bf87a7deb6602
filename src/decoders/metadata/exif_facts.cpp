#include "decoders/metadata/exif_facts.h"

#include <cmath>

#include <exiv2/exiv2.hpp>

#include <QFile>

#include "base/log.h"
#include "base/regular_file.h"
#include "decoders/metadata/exif_reader.h"
#include "decoders/metadata/heif_exif.h"
#include "decoders/metadata/photo_tags_reader.h"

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

// The file's EXIF block and its tags, read in one opening.
std::optional<ExifReader> read_file(const QString& path, PhotoTags& tags) {
    if (!app::is_regular_file(path)) return std::nullopt;
    initialize_exiv2();
    std::optional<ExifReader> found;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get()) return std::nullopt;
        try {
            image->readMetadata();
        } catch (const std::exception& error) {
            // What was read before the fault is kept.
            static const app::Logger log(QStringLiteral("orvanephotos.metadata"));
            log.warning(QStringLiteral("Metadados lidos em parte: %1: %2")
                            .arg(path, QString::fromUtf8(error.what())));
        }
        if (image->xmpData().empty() && !image->xmpPacket().empty()) {
            static const app::Logger log(QStringLiteral("orvanephotos.metadata"));
            log.warning(QStringLiteral("XMP malformado ignorado: ") + path);
        }
        tags = read_photo_tags(image->exifData(), image->xmpData(), image->iptcData());
        found = ExifReader::from_data(image->exifData());
    } catch (const std::exception&) {
        found.reset();
    }
    if (found && !found->empty()) return found;
    // Exiv2 misses the EXIF block of some HEIF files (those tagged after they were made, for
    // one); libheif finds what the container holds for its primary image.
    if (const std::optional<QByteArray> block = heif_exif_block(path)) {
        std::optional<ExifReader> from_container = ExifReader::from_blob(*block);
        if (from_container && !from_container->empty()) return from_container;
    }
    return found;
}

}  // namespace

ExifFacts read_exif_facts(const QString& path, const QString& sidecar) {
    ExifFacts facts;
    const std::optional<ExifReader> exif = read_file(path, facts.tags);
    if (!sidecar.isEmpty()) facts.tags.overlay(read_sidecar_tags(sidecar));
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
