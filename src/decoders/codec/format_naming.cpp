/*
 * Names the image format behind a decode. format_from_loader turns a libvips loader nickname into
 * the identifier used here; for ImageMagick loads it reads the magick-format field instead. Checks
 * on the file's first bytes tell MPO from JPEG and PFM from PPM, and the heif-compression field
 * tells AVIF from HEIF. The forced-format table and the PCX header test are separate lookups, on
 * an extension and on header bytes.
 */
#include "decoders/codec/format_naming.h"

#include <cstring>

#include <QHash>

#include "decoders/codec/vips_fields.h"

namespace orvane::decoders {

namespace {

// Extensions whose content ImageMagick's sniffing misreads: unless one of libvips' own readers
// claims the content (a HEIC renamed .icns), ImageMagick reads them with the format forced.
const QHash<QString, QString>& forced_magick_formats() {
    // Built once on first use and shared by later calls.
    static const QHash<QString, QString> formats = {
        {QStringLiteral("tga"), QStringLiteral("TGA")},
        {QStringLiteral("icb"), QStringLiteral("TGA")},
        {QStringLiteral("vda"), QStringLiteral("TGA")},
        {QStringLiteral("vst"), QStringLiteral("TGA")},
        {QStringLiteral("wmf"), QStringLiteral("WMF")},
        {QStringLiteral("palm"), QStringLiteral("PALM")},
        {QStringLiteral("pcd"), QStringLiteral("PCD")},
        {QStringLiteral("icns"), QStringLiteral("ICNS")},
    };
    return formats;
}

// ImageMagick's format names that differ from ours.
QString magick_to_format_id(const QString& magick) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("PNM"), QStringLiteral("PPM")},
        {QStringLiteral("PGM"), QStringLiteral("PPM")},
        {QStringLiteral("PBM"), QStringLiteral("PPM")},
        {QStringLiteral("PAM"), QStringLiteral("PPM")},
        {QStringLiteral("JPEG"), QStringLiteral("JPEG")},
        {QStringLiteral("ICON"), QStringLiteral("ICO")},
        {QStringLiteral("RGB"), QStringLiteral("SGI")},
        {QStringLiteral("SUN"), QStringLiteral("SUN")},
        {QStringLiteral("JP2"), QStringLiteral("JPEG2000")},
        {QStringLiteral("J2K"), QStringLiteral("JPEG2000")},
        {QStringLiteral("TIFF64"), QStringLiteral("TIFF")},
    };
    // Names not in the table pass through unchanged, for example PNG stays PNG.
    return names.value(magick, magick);
}

// True for a JPEG whose APP2 segment carries a multi-picture index (MPO).
bool looks_like_mpo(const QByteArray& head) {
    // Walks the marker segments that follow the start-of-image marker. Each segment is 0xFF, a
    // marker byte and a big-endian length that counts itself. The walk answers false at start of
    // scan or end of image, at a byte that is not 0xFF, at a length under 2, or when head runs
    // out.
    if (head.size() < 4 || static_cast<uint8_t>(head[0]) != 0xFF ||
        static_cast<uint8_t>(head[1]) != 0xD8)
        return false;
    qsizetype pos = 2;
    while (pos + 4 <= head.size()) {
        if (static_cast<uint8_t>(head[pos]) != 0xFF) return false;
        const uint8_t marker = static_cast<uint8_t>(head[pos + 1]);
        if (marker == 0xDA || marker == 0xD9) return false;
        const int length =
            (static_cast<uint8_t>(head[pos + 2]) << 8) | static_cast<uint8_t>(head[pos + 3]);
        if (length < 2) return false;
        // The four bytes compared are "MPF" and its terminating zero, right after the APP2 length.
        if (marker == 0xE2 && pos + 8 <= head.size() &&
            std::memcmp(head.constData() + pos + 4, "MPF", 4) == 0)
            return true;
        // For example, at position 2 an APP0 segment of length 16 moves the walk to position 20.
        pos += 2 + length;
    }
    return false;
}

}  // namespace

QString forced_magick_format(const QString& ext) {
    // An extension not in the table gives an empty string.
    return forced_magick_formats().value(ext);
}

// A PCX header: ImageMagick's sniffing knows versions 0, 2, 3 and 5 but reads version 4 (PC
// Paintbrush 2.8 without a palette, as old EGA pictures carry it) as well.
bool looks_like_pcx(const QByteArray& head) {
    // The version byte is cast to unsigned, so bytes above 127 are not read as negative and let
    // through by the <= 5 test.
    return head.size() >= 4 && head[0] == 0x0A && uint8_t(head[1]) <= 5 && head[2] == 1 &&
           (head[3] == 1 || head[3] == 2 || head[3] == 4 || head[3] == 8);
}

QString format_from_loader(const vips::VImage& image, const QString& loader,
                           const QByteArray& head) {
    // For ImageMagick loads, the result comes only from the magick-format field, and is empty when
    // the field is absent or cannot be read.
    if (loader.startsWith(QLatin1String("magickload"))) {
        char* magick = nullptr;
        if (has_field(image, "magick-format") &&
            vips_image_get_string(image.get_image(), "magick-format",
                                  const_cast<const char**>(&magick)) == 0 &&
            magick)
            return magick_to_format_id(QString::fromUtf8(magick));
        return {};
    }
    static const QHash<QString, QString> by_loader = {
        {QStringLiteral("jpegload"), QStringLiteral("JPEG")},
        {QStringLiteral("pngload"), QStringLiteral("PNG")},
        {QStringLiteral("gifload"), QStringLiteral("GIF")},
        {QStringLiteral("webpload"), QStringLiteral("WEBP")},
        {QStringLiteral("tiffload"), QStringLiteral("TIFF")},
        {QStringLiteral("jxlload"), QStringLiteral("JXL")},
        {QStringLiteral("jp2kload"), QStringLiteral("JPEG2000")},
        {QStringLiteral("ppmload"), QStringLiteral("PPM")},
        {QStringLiteral("radload"), QStringLiteral("HDR")},
        {QStringLiteral("fitsload"), QStringLiteral("FITS")},
        {QStringLiteral("openexrload"), QStringLiteral("EXR")},
        {QStringLiteral("svgload"), QStringLiteral("SVG")},
        {QStringLiteral("pdfload"), QStringLiteral("PDF")},
        {QStringLiteral("vipsload"), QStringLiteral("VIPS")},
        {QStringLiteral("matload"), QStringLiteral("MAT")},
        {QStringLiteral("analyzeload"), QStringLiteral("ANALYZE")},
    };
    QString base = loader;
    // Strips the _buffer and _source variants, so pngload_buffer and pngload_source both look up
    // as pngload.
    for (const char* suffix : {"_buffer", "_source"}) {
        if (base.endsWith(QLatin1String(suffix))) base.chop(static_cast<int>(std::strlen(suffix)));
    }
    // The same loader opens both formats, so the compression field decides: av1 names AVIF and
    // anything else HEIF.
    if (base == QLatin1String("heifload")) {
        char* compression = nullptr;
        if (has_field(image, "heif-compression") &&
            vips_image_get_string(image.get_image(), "heif-compression",
                                  const_cast<const char**>(&compression)) == 0 &&
            compression && std::strcmp(compression, "av1") == 0)
            return QStringLiteral("AVIF");
        return QStringLiteral("HEIF");
    }
    if (base == QLatin1String("jpegload") && looks_like_mpo(head)) return QStringLiteral("MPO");
    // A PF or Pf header marks a float map read by the same loader as PPM.
    if (base == QLatin1String("ppmload") && head.startsWith("P") && head.size() > 1 &&
        (head[1] == 'F' || head[1] == 'f'))
        return QStringLiteral("PFM");
    // An unknown loader falls back to its upper-cased base name, for example csvload becomes
    // CSVLOAD.
    return by_loader.value(base, base.toUpper());
}

}  // namespace orvane::decoders
