#pragma once

#include <QString>

#include "decoders/metadata/photo_tags.h"

namespace Exiv2 {
class ExifData;
class XmpData;
class IptcData;
}  // namespace Exiv2

namespace orvane::decoders {

// Reads ratings, keywords, camera, lens and exposure from the blocks of one opened file. EXIF is
// taken first for the camera and exposure fields and XMP fills what it lacks; the rating comes
// from XMP; the keywords are XMP dc:subject, the last part of each lr:hierarchicalSubject path
// (the leaf: the path's parents are keywords of their own in dc:subject when the writer keeps
// them) and IPTC Keywords, merged in that order without repeats. Never throws.
PhotoTags read_photo_tags(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp,
                          const Exiv2::IptcData& iptc);

// The tags of an XMP sidecar file; nothing (and a line in the log) when it cannot be parsed.
PhotoTags read_sidecar_tags(const QString& path);

}  // namespace orvane::decoders
