#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace orvane::decoders {

// The EXIF block that a HEIF container (HEIC, AVIF) holds for its primary image, as libheif finds
// it: from its TIFF header on, without the offset that precedes it in the file. Nothing for other
// files, for a container without such a block and for one that libheif cannot read.
std::optional<QByteArray> heif_exif_block(const QString& path);

}  // namespace orvane::decoders
