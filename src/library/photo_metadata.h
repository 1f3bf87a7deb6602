#pragma once

#include <optional>

#include <QString>

#include "decoders/metadata/photo_tags.h"

namespace orvane::library {

// The capture date, position and tags embedded in a photo. Every field may be absent.
struct PhotoMetadata {
    std::optional<QString> captured;  // YYYY-MM-DD
    std::optional<double> latitude;   // decimal degrees, south negative
    std::optional<double> longitude;  // decimal degrees, west negative
    decoders::PhotoTags tags;
};

// Reads the EXIF date and GPS position and the tags of an image file, and those of its XMP
// sidecar when `sidecar` names one; no pixels are decoded. Never fails: what could not be read
// stays empty.
PhotoMetadata photo_metadata(const QString& path, const QString& sidecar = {});

// The calendar date of an EXIF date text ("2021:07:04 18:30:12") as YYYY-MM-DD: its first 19
// characters read as year:month:day hour:minute:second; nothing when they are not such a time.
std::optional<QString> capture_date_of(const QString& text);

}  // namespace orvane::library
