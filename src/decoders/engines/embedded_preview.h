#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace orvane::decoders {

// The largest JPEG preview that the file's metadata points to, read by Exiv2 (RAW files of
// cameras LibRaw does not know yet, or whose sensor data was pruned). Nothing when there is none
// or the file cannot be read; never throws.
std::optional<QByteArray> largest_embedded_jpeg(const QString& path);

}  // namespace orvane::decoders
