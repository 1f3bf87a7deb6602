#pragma once

#include <optional>

#include <QString>

namespace orvane::library {

// The capture date and position embedded in a photo. Every field may be absent.
struct PhotoMetadata {
    std::optional<QString> captured;  // YYYY-MM-DD
    std::optional<double> latitude;   // decimal degrees, south negative
    std::optional<double> longitude;  // decimal degrees, west negative
};

// Reads only the EXIF date and GPS position of an image file; no pixels are decoded. Never fails:
// what could not be read stays empty.
PhotoMetadata photo_metadata(const QString& path);

}  // namespace orvane::library
