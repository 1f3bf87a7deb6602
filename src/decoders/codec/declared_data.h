#pragma once

#include <QByteArray>
#include <QString>

namespace orvane::decoders {

// For formats whose readers fill what is missing with grey or black (FITS, X bitmaps, a JPEG
// without coded data): whether the file holds less data than its header declares. head
// holds the file's first bytes, file_size its size.
bool declared_data_missing(const QByteArray& head, qint64 file_size);

}  // namespace orvane::decoders
