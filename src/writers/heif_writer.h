#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "decoders/codec/vips.h"

namespace orvane::viewer {

// How a HEIF or AVIF file stores its primary picture: what a turn in place keeps.
struct HeifLayout {
    int bit_depth = 8;
    QString chroma = QStringLiteral("420");  // "420", "422" or "444", as the encoders name it
    struct Colour {                          // the nclx colour description
        int primaries = 2, transfer = 2, matrix = 2;  // 2: unspecified
        bool full_range = true;
    };
    std::optional<Colour> colour;
    QByteArray icc;
    QByteArray exif;  // the EXIF block as a TIFF structure
    QByteArray xmp;   // the XMP packet
};

// The layout of the file's primary picture; nothing when libheif cannot read it.
std::optional<HeifLayout> heif_layout(const QString& path);

// image with 8-bit samples, or 16-bit ones holding bit_depth bits; 3 or 4 bands.
vips::VImage samples_at_depth(const vips::VImage& image, int bit_depth);

// Encodes image (8-bit, or 16-bit holding deeper samples) through libheif as HEVC (an AVIF,
// through libavif: libheif's AV1 path fails on 10-bit pictures) in the layout given, with the EXIF
// block (a TIFF structure) and the XMP packet when not empty. Throws SaveError with the library's
// text.
QByteArray heif_bytes(const vips::VImage& image, bool av1, int quality, const HeifLayout& layout,
                      const QByteArray& exif, const QByteArray& xmp);

}  // namespace orvane::viewer
