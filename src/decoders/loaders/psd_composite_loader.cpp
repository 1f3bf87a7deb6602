// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/metadata/info_sections.h"

#include <QFile>

#include "decoders/array_image.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "decoders/psd/psd_composite_reader.h"

namespace orvane::decoders {

void load_psd_composite(Decoded& record, const DecodeOptions&) {
    QFile file(record.path);
    if (!file.open(QIODevice::ReadOnly)) throw LoadError(file.errorString());
    const PsdComposite composite = read_psd_composite(file);
    file.close();

    record.frames = {array_to_qimage(composite.pixels)};
    record.format_name =
        composite.psb ? QStringLiteral("Photoshop (PSB)") : QStringLiteral("Photoshop (PSD)");
    record.width = composite.width;
    record.height = composite.height;
    file_section(record, {{QStringLiteral("Profundidade"),
                           QStringLiteral("%1 bits por canal").arg(composite.depth)}});
}

}  // namespace orvane::decoders
