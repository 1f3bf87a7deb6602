#pragma once

#include <optional>

#include <QString>

#include "decoders/metadata/photo_tags.h"

namespace orvane::decoders {

// What a photo's EXIF block says about its capture, as stored; the catalogue judges the values.
struct ExifFacts {
    bool found = false;                   // the file holds an EXIF block that could be read
    std::optional<QString> capture_text;  // the first non-empty capture date tag
    bool has_position = false;            // both GPS coordinate tags are present
    std::optional<double> latitude;       // signed degrees; nothing when the tag is malformed
    std::optional<double> longitude;
    // Rating, keywords, camera and exposure from EXIF, XMP and IPTC, the sidecar's fields
    // taking the place of the file's where it has them.
    PhotoTags tags;
};

// Reads the capture date tags (original date first, then the file's date), the GPS position and
// the photo's tags in one opening of the file; `sidecar`, when not empty, is the XMP file beside
// it, whose fields win over the file's one by one.
ExifFacts read_exif_facts(const QString& path, const QString& sidecar = {});

}  // namespace orvane::decoders
