#pragma once

#include <optional>

#include <QByteArray>
#include <QSize>
#include <QString>

namespace orvane::decoders {

// What the head of a JPEG file says about its EXIF thumbnail, read from the markers before the
// first scan without a metadata library: the frame's size, the orientation in the first EXIF
// block's main directory and the compressed thumbnail its second directory points at.
struct JpegExifHead {
    QSize picture;         // the frame header's width and height; empty when there is none
    int orientation = 1;   // 1 when the block has none
    QByteArray thumbnail;  // the JPEG thumbnail's bytes; empty when there is none worth reading
};

// Nothing when the file cannot be read or does not start as a JPEG does; a head with whatever
// could be read otherwise (a damaged block gives no thumbnail). Reads only the segments it needs
// and skips the others.
std::optional<JpegExifHead> read_jpeg_exif_head(const QString& path);

}  // namespace orvane::decoders
