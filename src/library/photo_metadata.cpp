#include "library/photo_metadata.h"

#include <cmath>

#include <QDate>
#include <QRegularExpression>

#include "decoders/codec_module.h"

namespace orvane::library {
namespace {

bool within(const std::optional<double>& value, double bound) {
    return value && !std::isnan(*value) && *value >= -bound && *value <= bound;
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

PhotoMetadata photo_metadata_of(const decoders::ExifFacts& facts) {
    PhotoMetadata result;
    result.tags = facts.tags;
    if (!facts.found) return result;
    if (facts.capture_text) result.captured = capture_date_of(*facts.capture_text);
    if (!facts.has_position) return result;
    // A coordinate of the wrong shape ends the reading; what was read before it is kept.
    result.latitude = facts.latitude;
    if (!result.latitude) return result;
    result.longitude = facts.longitude;
    if (!result.longitude) return result;
    if (!within(result.latitude, 90.0) || !within(result.longitude, 180.0)) {
        result.latitude.reset();
        result.longitude.reset();
    }
    return result;
}

}  // namespace

PhotoMetadata photo_metadata(const QString& path, const QString& sidecar) {
    return photo_metadata_of(decoders::codec_module().exif_facts(path, sidecar));
}

}  // namespace orvane::library
