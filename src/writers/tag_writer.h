#pragma once

#include <QString>

#include "decoders/metadata/tag_edit.h"

namespace orvane::viewer {

// Writes a photo's rating and keywords as XMP (xmp:Rating, dc:subject; lr:hierarchicalSubject,
// the IPTC keywords and the EXIF rating follow where the file already has them):
// - into the file for JPEG, PNG, TIFF and WebP content, unless edit.to_sidecar: the file is read
//   whole, changed in memory and replaced through a temporary file and one rename, its access
//   rights kept and every other tag left as it was; a link stays a link and its target is written;
//   an existing sidecar that holds a changed field gets the same value, so that the two agree;
// - into the sidecar otherwise, and always for RAW files and formats the metadata library cannot
//   write (HEIC, AVIF...): the existing "NAME.EXT.xmp" or "NAME.xmp", keeping everything else it
//   holds, else a new "NAME.EXT.xmp".
// A photo whose stamp is not edit.read_stamp, or that changes while it is written, is left
// untouched. Never throws: a failure is a result with a text for the user.
decoders::TagWriteResult write_tags(const QString& path, const decoders::TagEdit& edit);

// What the photo at path and its sidecar hold now (the sidecar's fields win). A file whose
// metadata cannot be read counts as holding nothing.
decoders::StoredTags stored_tags(const QString& path);

}  // namespace orvane::viewer
