#pragma once

#include <optional>

#include <QString>

#include "decoders/codec/codec_image.h"
#include "decoders/decoded.h"
#include "decoders/metadata/exif_reader.h"

namespace orvane::decoders {

struct ExifSections {
    InfoSections sections;  // "Câmera", "Detalhes", "Local", each only when it has rows
    std::optional<GpsPosition> gps;
};

// EXIF to sections and position; no EXIF (or an empty one) gives nothing.
ExifSections exif_sections(const std::optional<ExifReader>& exif);
// Puts "Arquivo" and then "Imagem" (with the loader's extra rows) in front of record.info.
void file_section(Decoded& record, const InfoRows& extra_rows = {});
// "Cores" and, when a readable profile is embedded, "Perfil de cor", for the image as opened.
InfoRows mode_label(const CodecImage& image);
// The same rows for a layout and a profile known otherwise (a layered document's header).
InfoRows colour_rows(PixelLayout layout, const QByteArray& profile);
// 500 bytes, 1,5 KB, 1,0 MB, 2048,0 GB.
QString human_size(qint64 bytes);

}  // namespace orvane::decoders
