// The codec headers (libvips, glib) come before Qt's so that Qt's keywords do not clash with glib.
#include "decoders/metadata/info_sections.h"

#include <QFile>
#include <QImageReader>

#include "decoders/codec/declared_data.h"
#include "decoders/codec/gif_reader.h"

#include "decoders/decode_budget.h"
#include "decoders/load_error.h"
#include "decoders/loaders/loaders.h"
#include "decoders/sample_array.h"

namespace orvane::decoders {

// The last resort: Qt's own image reader, EXIF orientation applied by Qt, the image kept in the
// format Qt gives it, without colour management. The size the header declares is held to the
// display limit like every other reader's: reduced while reading where Qt's reader can, refused
// before anything is allocated where it cannot. A GIF is left to our own reader, which refuses one
// whose first frame is cut: Qt's shows such a frame as far as it goes, the rest left blank.
void load_qt(Decoded& record, const DecodeOptions&) {
    {
        QFile file(record.path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray head = file.read(1 << 16);
            if (declared_data_missing(head, file.size()))
                throw LoadError(QStringLiteral("arquivo truncado"));
            if (looks_like_gif(head))
                throw LoadError(QStringLiteral("GIF fica com o leitor próprio"));
        }
    }
    QImageReader reader(record.path);
    reader.setAutoTransform(true);
    const QString format = QString::fromLatin1(reader.format()).toUpper();
    const QSize declared = reader.size();
    if (declared.isValid()) {
        const auto width = std::uint64_t(declared.width());
        const auto height = std::uint64_t(declared.height());
        // Four bytes a pixel, twice when an EXIF orientation turns the picture into a copy.
        const int factor = reduction_factor(width, height, DECODE_BUDGET_BYTES / 8);
        if (factor > 1) {
            if (!reader.supportsOption(QImageIOHandler::ScaledSize))
                throw LoadError(
                    QStringLiteral("imagem grande demais (%1 × %2)").arg(width).arg(height));
            reader.setScaledSize(QSize(std::max<int>(1, int(width / factor)),
                                       std::max<int>(1, int(height / factor))));
            record.reduced = true;
        }
    }
    const QImage image = reader.read();
    if (image.isNull()) throw LoadError(reader.errorString());
    record.frames = {image};
    record.format_name = format;
    record.width = image.width();
    record.height = image.height();
    file_section(record);
}

}  // namespace orvane::decoders
