#pragma once

#include <optional>

#include <QString>

namespace orvane::decoders {

// What a photo's EXIF block says about its capture, as stored; the catalogue judges the values.
struct ExifFacts {
    bool found = false;                   // the file holds an EXIF block that could be read
    std::optional<QString> capture_text;  // the first non-empty capture date tag
    bool has_position = false;            // both GPS coordinate tags are present
    std::optional<double> latitude;       // signed degrees; nothing when the tag is malformed
    std::optional<double> longitude;
};

// Reads the capture date tags (original date first, then the file's date) and the GPS position.
ExifFacts read_exif_facts(const QString& path);

}  // namespace orvane::decoders
