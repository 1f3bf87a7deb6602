// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/metadata/info_sections.h"

#include <QImageReader>

#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"

namespace orvane::decoders {

// The last resort: Qt's own image reader, EXIF orientation applied by Qt, the image kept in the
// format Qt gives it, without colour management or size limit.
void load_qt(Decoded& record, const DecodeOptions&) {
    QImageReader reader(record.path);
    reader.setAutoTransform(true);
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    const QImage image = reader.read();
    if (image.isNull()) throw LoadError(reader.errorString());
    record.frames = {image};
    record.format_name = format;
    record.width = image.width();
    record.height = image.height();
    file_section(record);
}

}  // namespace orvane::decoders
