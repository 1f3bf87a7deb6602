// EXIF to the "Câmera", "Detalhes" and "Local" sections and the GPS position.
#include <cmath>
#include <cstdio>
#include <string>

#include "decoders/metadata/exif_format.h"
#include "decoders/metadata/info_sections.h"

namespace orvane::decoders {
namespace {

namespace fmt = exif_format;

constexpr int TEXT_LIMIT = 200;

// Tags of the main directory (IFD0) and of the Exif sub-directory, by number.
enum Tag : unsigned {
    IMAGE_DESCRIPTION = 270,
    MAKE = 271,
    MODEL = 272,
    SOFTWARE = 305,
    DATE_TIME = 306,
    ARTIST = 315,
    COPYRIGHT = 33432,
    EXPOSURE_TIME = 33434,
    F_NUMBER = 33437,
    ISO_SPEED = 34855,
    DATE_TIME_ORIGINAL = 36867,
    EXPOSURE_BIAS = 37380,
    FLASH = 37385,
    FOCAL_LENGTH = 37386,
    WHITE_BALANCE = 41987,
    FOCAL_LENGTH_35MM = 41989,
    LENS_MODEL = 42036,
};

std::string key_of(const char* group, unsigned tag) {
    char key[48];
    std::snprintf(key, sizeof key, "Exif.%s.0x%04x", group, tag);
    return key;
}

// One EXIF block seen as the panel reads it: a tag of the Exif sub-directory wins over the same
// tag of the main directory, unless it holds an empty text.
class TagSource {
  public:
    explicit TagSource(const ExifReader& exif) : exif_(exif) {}

    // The key under which the tag is read, or empty when neither directory has it.
    std::string key(unsigned tag) const {
        const std::string photo = key_of("Photo", tag);
        if (exif_.has(photo.c_str()) && !empty_text(photo)) return photo;
        const std::string image = key_of("Image", tag);
        if (exif_.has(image.c_str())) return image;
        return {};
    }

    // The cleaned text of a tag (bytes decoded as UTF-8, numbers in their text form).
    QString text(unsigned tag) const { return text_at(key(tag)); }

    QString text_at(const std::string& key) const {
        if (key.empty()) return {};
        if (exif_.is_textual(key.c_str()))
            return fmt::clean_bytes(exif_.bytes(key.c_str()).value_or(QByteArray()));
        return exif_.text(key.c_str()).value_or(QString()).remove(QChar(0)).trimmed();
    }

    // A single number: a rational divided out (none for a zero denominator), an integer, or a
    // text that reads as a number. Lists and unreadable values give none.
    std::optional<double> number_at(const std::string& key) const {
        if (key.empty()) return std::nullopt;
        if (exif_.is_textual(key.c_str())) {
            bool ok = false;
            const double value = text_at(key).toDouble(&ok);
            return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
        }
        if (exif_.count(key.c_str()) != 1) return std::nullopt;
        const auto value = exif_.real(key.c_str());
        return value && std::isfinite(*value) ? value : std::nullopt;
    }
    std::optional<double> number(unsigned tag) const { return number_at(key(tag)); }

    // A whole number (the first component), or none when the tag does not hold one.
    std::optional<long> integer(unsigned tag) const {
        const std::string k = key(tag);
        if (k.empty()) return std::nullopt;
        if (exif_.is_textual(k.c_str())) {
            bool ok = false;
            const long value = text_at(k).toLong(&ok);
            return ok ? std::optional(value) : std::nullopt;
        }
        return exif_.integer(k.c_str(), 0);
    }

    const ExifReader& reader() const { return exif_; }

  private:
    bool empty_text(const std::string& key) const {
        if (!exif_.is_textual(key.c_str())) return false;
        return exif_.bytes(key.c_str()).value_or(QByteArray()).replace('\0', "").isEmpty();
    }

    const ExifReader& exif_;
};

void add_row(InfoRows& rows, const char* label, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) rows.emplace_back(QString::fromUtf8(label), *value);
}

InfoRows camera_rows(const TagSource& tags) {
    InfoRows rows;
    add_row(rows, "Câmera", fmt::camera_name(tags.text(MAKE), tags.text(MODEL)));
    add_row(rows, "Lente", tags.text(LENS_MODEL));
    if (auto t = tags.number(EXPOSURE_TIME)) add_row(rows, "Exposição", fmt::exposure(*t));
    if (auto f = tags.number(F_NUMBER)) add_row(rows, "Abertura", fmt::aperture(*f));

    if (auto iso = tags.integer(ISO_SPEED); iso && *iso != 0)
        add_row(rows, "ISO", QString::number(*iso));

    if (auto mm = tags.number(FOCAL_LENGTH)) {
        QString equivalent;
        if (auto e = tags.integer(FOCAL_LENGTH_35MM); e && *e != 0)
            equivalent = QString::number(*e);
        add_row(rows, "Distância focal", fmt::focal_length(*mm, equivalent));
    }
    if (auto ev = tags.number(EXPOSURE_BIAS)) add_row(rows, "Compensação", fmt::compensation(*ev));
    if (auto flash = tags.integer(FLASH))
        add_row(rows, "Flash",
                (*flash & 1) ? QStringLiteral("Disparou") : QStringLiteral("Não disparou"));
    if (!tags.key(WHITE_BALANCE).empty())
        add_row(rows, "Balanço de branco",
                tags.integer(WHITE_BALANCE) == 1 ? QStringLiteral("Manual")
                                                 : QStringLiteral("Automático"));
    return rows;
}

InfoRows detail_rows(const TagSource& tags) {
    InfoRows rows;
    QString date = tags.text(DATE_TIME_ORIGINAL);
    if (date.isEmpty()) date = tags.text(DATE_TIME);
    add_row(rows, "Data da foto", fmt::photo_date(date));
    add_row(rows, "Programa", fmt::cut(tags.text(SOFTWARE), TEXT_LIMIT));
    add_row(rows, "Autor", fmt::cut(tags.text(ARTIST), TEXT_LIMIT));
    add_row(rows, "Direitos", fmt::cut(tags.text(COPYRIGHT), TEXT_LIMIT));
    add_row(rows, "Descrição", fmt::cut(tags.text(IMAGE_DESCRIPTION), TEXT_LIMIT));
    return rows;
}

// Degrees, minutes and seconds as three rationals; anything else gives none.
std::optional<double> gps_coord(const TagSource& tags, const char* key) {
    const ExifReader& exif = tags.reader();
    if (exif.is_textual(key) || exif.count(key) != 3) return std::nullopt;
    double parts[3];
    for (long i = 0; i < 3; ++i) {
        const auto part = exif.real(key, i);
        if (!part || !std::isfinite(*part)) return std::nullopt;
        parts[i] = *part;
    }
    return parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
}

struct Position {
    GpsPosition gps;
    InfoRows rows;
};

std::optional<Position> position(const TagSource& tags) {
    auto latitude = gps_coord(tags, "Exif.GPSInfo.GPSLatitude");
    auto longitude = gps_coord(tags, "Exif.GPSInfo.GPSLongitude");
    if (!latitude || !longitude) return std::nullopt;
    if (tags.text_at("Exif.GPSInfo.GPSLatitudeRef").toUpper() == QLatin1String("S"))
        latitude = -*latitude;
    if (tags.text_at("Exif.GPSInfo.GPSLongitudeRef").toUpper() == QLatin1String("W"))
        longitude = -*longitude;
    if (*latitude == 0 && *longitude == 0) return std::nullopt;
    // Values outside the globe are damaged data, not a place.
    if (std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;

    Position result;
    result.gps = {*latitude, *longitude};
    result.rows.emplace_back(
        QStringLiteral("Coordenadas"),
        fmt::fixed(*latitude, 6) + QStringLiteral(", ") + fmt::fixed(*longitude, 6));
    if (auto altitude = tags.number_at("Exif.GPSInfo.GPSAltitude")) {
        // Reference 1 means below sea level.
        if (tags.reader().integer("Exif.GPSInfo.GPSAltitudeRef") == 1) altitude = -*altitude;
        result.rows.emplace_back(
            QStringLiteral("Altitude"),
            fmt::fixed(std::nearbyint(*altitude) + 0.0, 0) + QStringLiteral(" m"));
    }
    return result;
}

}  // namespace

ExifSections exif_sections(const std::optional<ExifReader>& exif) {
    ExifSections result;
    if (!exif || exif->empty()) return result;
    try {
        const TagSource tags(*exif);
        const auto add_section = [&](const char* title, InfoRows rows) {
            if (!rows.empty())
                result.sections.push_back({QString::fromUtf8(title), std::move(rows)});
        };
        add_section("Câmera", camera_rows(tags));
        add_section("Detalhes", detail_rows(tags));
        std::optional<Position> place;
        try {
            place = position(tags);
        } catch (...) {
            place.reset();
        }
        if (place) {
            result.gps = place->gps;
            add_section("Local", std::move(place->rows));
        }
    } catch (...) {
        return {};
    }
    return result;
}

}  // namespace orvane::decoders
