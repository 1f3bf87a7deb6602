#pragma once

#include <optional>

#include <QByteArray>

namespace orvane::decoders {

// Phones store HEIC photos whose EXIF item is said to describe both the primary image and an item
// libheif does not know as an image (the HDR gain map's "tmap"); libheif then refuses the whole
// file. Given the first bytes of a HEIF file (enough to hold its "meta" box), returns them with
// every such reference of a metadata item turned into one libheif passes over (the EXIF is then
// read from the file by Exiv2); sizes and offsets stay as they were. Nothing when the file needs
// no repair or is not HEIF.
std::optional<QByteArray> repaired_heif_head(const QByteArray& head);

// A HEIF file whose primary image is a JPEG item (which libheif before 1.16 does not know, and so
// refuses the whole file): the item's JPEG stream, gathered from its extents. Nothing when the
// file is not such a file or the item cannot be located within the bytes.
std::optional<QByteArray> heif_primary_jpeg(const QByteArray& file);

}  // namespace orvane::decoders
