/*
 * Turns a vips image into the bytes of a chosen format, or into a file. TGA, QOI, ICO and BMP go
 * through the writers that take 8-bit Pixels from to_pixels. PDF is painted through Qt straight
 * into the file, and the other formats come from libvips save-to-buffer calls. Every libvips or
 * runtime error is rethrown as a SaveError.
 */
#include "writers/image_writer.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "writers/atomic_replace.h"
#include "writers/turned_metadata.h"

namespace orvane::viewer {

namespace {

using vips::VImage;

void write_pdf(const QImage& image, const QString& path) {
    QPdfWriter pdf(path);
    // One page of the image's own size at 72 dots per inch.
    pdf.setResolution(72);
    // The page is the image's size in points, which at 72 dots per inch is one point per pixel.
    pdf.setPageSize(QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) throw SaveError(QStringLiteral("não foi possível criar o PDF"));
    // With zero margins the drawing area is the whole page, so the image fills it.
    painter.drawImage(QRect(0, 0, pdf.width(), pdf.height()), image);
    if (!painter.end()) throw SaveError(QStringLiteral("não foi possível gravar o PDF"));
}

// Each entry is scaled by the ratio of its size to the square's width, using Lanczos 3. When the
// result is not exactly size×size, because the input is not square or because of rounding, it is
// padded with background and cut. For example, 256×200 at size 32 becomes 32×25, padded at the
// bottom to 32×32.
std::vector<Pixels> icon_entries(const VImage& square, const std::vector<int>& sizes) {
    std::vector<Pixels> entries;
    for (int size : sizes) {
        VImage entry = square;
        if (size != square.width())
            entry = square.resize(double(size) / square.width(),
                                  VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        if (entry.width() != size || entry.height() != size)
            entry = entry
                        .embed(0, 0, size, size,
                               VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND))
                        .crop(0, 0, size, size);
        entries.push_back(to_pixels(entry));
    }
    return entries;
}

// The bytes of a libvips buffer, which is released.
QByteArray blob_bytes(VipsBlob* blob) {
    size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    // The bytes are copied before the unref, so the QByteArray holds its own data once the libvips
    // buffer is gone.
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

// The encoded file from libvips, made in memory: the file itself is written by write_file, so
// that a full disk is reported once, in the system's words.
QByteArray encode_with_vips(const VImage& image, const QString& format, const SaveOptions& o) {
    auto opts = VImage::option();
    // TIFF takes no "Q"; its compression is set in its own branch.
    if (o.quality && format != QLatin1String("TIFF")) opts->set("Q", *o.quality);
    if (o.strip) opts->set("strip", true);
    VipsBlob* blob = nullptr;
    if (format == QLatin1String("JPEG")) {
        if (o.optimize_coding) opts->set("optimize_coding", true);
        // With no subsample choice, libvips picks the mode; otherwise it is forced on or off.
        if (o.subsample)
            opts->set("subsample_mode",
                      *o.subsample ? VIPS_FOREIGN_SUBSAMPLE_ON : VIPS_FOREIGN_SUBSAMPLE_OFF);
        blob = image.jpegsave_buffer(opts);
    } else if (format == QLatin1String("PNG")) {
        if (o.optimize_size) opts->set("compression", 9);
        blob = image.pngsave_buffer(opts);
    } else if (format == QLatin1String("WEBP")) {
        blob = image.webpsave_buffer(opts);
        // libvips makes an EXIF chunk of its own (orientation, resolution) even when told to
        // write no metadata: a copy carries none.
        if (o.strip) {
            // The early return skips the blob_bytes call at the end, because this blob has already
            // been released here.
            QByteArray bytes = blob_bytes(blob);
            return TurnedMetadata().written_into(bytes);
        }
    } else if (format == QLatin1String("AVIF") || format == QLatin1String("HEIF")) {
        opts->set("compression", format == QLatin1String("AVIF")
                                     ? VIPS_FOREIGN_HEIF_COMPRESSION_AV1
                                     : VIPS_FOREIGN_HEIF_COMPRESSION_HEVC);
        blob = image.heifsave_buffer(opts);
    } else if (format == QLatin1String("JXL")) {
        blob = image.jxlsave_buffer(opts);
    } else if (format == QLatin1String("TIFF")) {
        // An explicit TIFF compression wins over the lzw flag.
        if (o.tiff_compression)
            opts->set("compression", *o.tiff_compression);
        else if (o.lzw)
            opts->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW);
        if (o.tiff_predictor) opts->set("predictor", *o.tiff_predictor);
        if (o.tiff_bitdepth) opts->set("bitdepth", *o.tiff_bitdepth);
        if (o.resolution) {
            // The resolution is always given per millimetre; resunit only picks the unit the file
            // states.
            opts->set("xres", o.resolution->x_per_mm);
            opts->set("yres", o.resolution->y_per_mm);
            opts->set("resunit", o.resolution->inches ? VIPS_FOREIGN_TIFF_RESUNIT_INCH
                                                      : VIPS_FOREIGN_TIFF_RESUNIT_CM);
        }
        blob = image.tiffsave_buffer(opts);
    } else if (format == QLatin1String("GIF")) {
        blob = image.gifsave_buffer(opts);
    } else if (format == QLatin1String("JPEG2000")) {
        blob = image.jp2ksave_buffer(opts);
    } else {
        // An unknown format throws before any buffer exists.
        throw SaveError(QStringLiteral("não há gravador para o formato %1").arg(format));
    }
    return blob_bytes(blob);
}

}  // namespace

Pixels to_pixels(const VImage& source) {
    VImage image = source;
    // Anything not already 8-bit sRGB is converted, and a cast catches whatever format the
    // conversion leaves.
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    // One grey band is repeated three times. Two bands are taken as grey and alpha and become RGB
    // plus alpha, so the result always has 3 or 4 bands.
    if (image.bands() == 1) image = image.bandjoin({image, image});
    if (image.bands() == 2)
        image = image.extract_band(0).bandjoin(
            {image.extract_band(0), image.extract_band(0), image.extract_band(1)});
    if (image.bands() > 4) image = image.extract_band(0, VImage::option()->set("n", 4));
    Pixels out{image.width(), image.height(), image.bands(), {}};
    size_t size = 0;
    void* memory = image.write_to_memory(&size);
    out.data = QByteArray(static_cast<const char*>(memory), qsizetype(size));
    g_free(memory);
    return out;
}

QImage to_qimage(const Pixels& p) {
    // The QImage only borrows p's bytes, packed at width·bands bytes per row, so it is copied
    // before being returned.
    const QImage view(reinterpret_cast<const uchar*>(p.data.constData()), p.width, p.height,
                      qsizetype(p.width) * p.bands,
                      p.bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    return view.copy();
}

QByteArray encode_image(const VImage& image, const QString& format, const SaveOptions& options) {
    try {
        if (format == QLatin1String("TGA")) return tga_bytes(to_pixels(image));
        if (format == QLatin1String("QOI")) return qoi_bytes(to_pixels(image));
        if (format == QLatin1String("ICO"))
            return ico_bytes(icon_entries(image, options.ico_sizes));
        if (format == QLatin1String("BMP")) return bmp_bytes(to_pixels(image));
        return encode_with_vips(image, format, options);
    } catch (const vips::VError& error) {
        vips_error_clear();
        // An empty libvips message still gives a SaveError, with a fixed text.
        const QString text = QString::fromUtf8(error.what()).trimmed();
        throw SaveError(text.isEmpty() ? QStringLiteral("falha do codificador") : text);
    } catch (const std::runtime_error& error) {
        // A SaveError caught here is rethrown as it is; any other runtime error is wrapped with
        // its text.
        if (dynamic_cast<const SaveError*>(&error)) throw;
        throw SaveError(QString::fromUtf8(error.what()));
    }
}

void write_image(const VImage& image, const QString& format, const SaveOptions& options,
                 const QString& path) {
    if (format != QLatin1String("PDF")) {
        // The image is first encoded in memory, so an encoder failure stops the save before
        // anything is written.
        write_file(path, encode_image(image, format, options));
        return;
    }
    try {
        // Only the conversion to Pixels can raise a libvips error here; write_pdf throws SaveError
        // itself.
        write_pdf(to_qimage(to_pixels(image)), path);
    } catch (const vips::VError& error) {
        vips_error_clear();
        throw SaveError(QString::fromUtf8(error.what()).trimmed());
    }
}

}  // namespace orvane::viewer
