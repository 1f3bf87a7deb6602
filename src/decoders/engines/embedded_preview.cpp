/*
 * Opens the file with Exiv2 and returns the bytes of the last non-empty JPEG in its preview list,
 * which is the largest. A file Exiv2 cannot open, or any exception while reading, gives nothing.
 */
#include "decoders/engines/embedded_preview.h"

#include <exiv2/exiv2.hpp>

#include <QFile>

#include "decoders/metadata/exif_reader.h"

namespace orvane::decoders {

std::optional<QByteArray> largest_embedded_jpeg(const QString& path) {
    initialize_exiv2();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        Exiv2::PreviewManager previews(*image);
        // The list is ordered by pixel count, smallest first.
        const Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
        // Walking from the end finds the largest JPEG first; a larger preview in another format is
        // passed over.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->mimeType_ != "image/jpeg") continue;
            const Exiv2::PreviewImage preview = previews.getPreviewImage(*it);
            if (preview.size() == 0) continue;
            return QByteArray(reinterpret_cast<const char*>(preview.pData()),
                              static_cast<qsizetype>(preview.size()));
        }
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace orvane::decoders
