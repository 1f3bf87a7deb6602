#pragma once

#include <QImage>
#include <QString>

namespace orvane::decoders {

// The thumbnail a camera or an editor stored in the file's EXIF block, turned by the file's
// orientation, when it shows the whole picture: black bars around it are cut off, and a
// thumbnail whose proportions then differ from the picture's by more than 3 % is not used (a
// cropped or letterboxed picture). A null image when there is none worth using. Never throws.
// A JPEG's head is read directly (read_jpeg_exif_head); other files go through Exiv2.
QImage embedded_thumbnail(const QString& path);

// The same through Exiv2 for any file it reads, JPEGs included.
QImage exiv2_embedded_thumbnail(const QString& path);

}  // namespace orvane::decoders
