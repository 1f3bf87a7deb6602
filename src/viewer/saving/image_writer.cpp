/*
 * Encodes a libvips image into a file in the requested format, reporting encoder and runtime
 * failures as SaveError. write_image chooses the route. TGA, QOI and ICO are built as bytes from
 * 8-bit RGB or RGBA pixels made by to_pixels, then written by write_bytes. BMP and PDF are drawn
 * through a QImage that to_qimage copies out of those pixels. Every other format goes to a libvips
 * saver in write_with_vips, with the SaveOptions applied.
 */
#include "viewer/saving/image_writer.h"

#include <QFile>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "viewer/saving/atomic_replace.h"

namespace orvane::viewer {

namespace {

using vips::VImage;

// Creates or truncates the file. A short write, a failed flush or an error left after closing each
// throws SaveError with Qt's error text.
void write_bytes(const QByteArray& bytes, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw SaveError(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) throw SaveError(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError) throw SaveError(file.errorString());
}

// The format is passed explicitly, so the extension in the path does not choose the encoder.
void write_qimage(const QImage& image, const char* format, const QString& path) {
    QImageWriter writer(path, format);
    if (!writer.write(image)) throw SaveError(writer.errorString());
}

void write_pdf(const QImage& image, const QString& path) {
    QPdfWriter pdf(path);
    // One page of the image's own size at 72 dots per inch.
    pdf.setResolution(72);
    // The page size in points equals the pixel size, so at 72 dpi one pixel is one point; an
    // 800×600 image gives an 800×600 pt page.
    pdf.setPageSize(QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) throw SaveError(QStringLiteral("não foi possível criar o PDF"));
    // With zero margins, the paint area in 72-dpi device units is the whole page, so the image
    // fills it exactly.
    painter.drawImage(QRect(0, 0, pdf.width(), pdf.height()), image);
    // Ending the painter is where the PDF is finished, so its failure is checked separately from
    // begin.
    if (!painter.end()) throw SaveError(QStringLiteral("não foi possível gravar o PDF"));
}

// Produces one entry per requested size, in the order given.
std::vector<Pixels> icon_entries(const VImage& square, const std::vector<int>& sizes) {
    std::vector<Pixels> entries;
    for (int size : sizes) {
        VImage entry = square;
        // Scales by the width ratio with Lanczos3; a 256-wide square scaled for 48 uses a factor
        // of 0.1875.
        if (size != square.width())
            entry = square.resize(double(size) / square.width(),
                                  VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        // Rounding in the resize, or a source that is not square, can leave other dimensions.
        // Padding with the background and then cropping forces exactly size×size.
        if (entry.width() != size || entry.height() != size)
            entry = entry
                        .embed(0, 0, size, size,
                               VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND))
                        .crop(0, 0, size, size);
        entries.push_back(to_pixels(entry));
    }
    return entries;
}

void write_with_vips(const VImage& image, const QString& format, const SaveOptions& o,
                     const std::string& path) {
    auto opts = VImage::option();
    // Quality is set for every format but TIFF, and only when the options carry one.
    if (o.quality && format != QLatin1String("TIFF")) opts->set("Q", *o.quality);
    if (format == QLatin1String("JPEG")) {
        if (o.optimize_coding) opts->set("optimize_coding", true);
        // Subsampling is optional: when unset, the libvips default stays; true forces it on, false
        // forces it off.
        if (o.subsample)
            opts->set("subsample_mode",
                      *o.subsample ? VIPS_FOREIGN_SUBSAMPLE_ON : VIPS_FOREIGN_SUBSAMPLE_OFF);
        image.jpegsave(path.c_str(), opts);
    } else if (format == QLatin1String("PNG")) {
        // Level 9 is PNG's maximum zlib compression.
        if (o.optimize_size) opts->set("compression", 9);
        image.pngsave(path.c_str(), opts);
    } else if (format == QLatin1String("WEBP")) {
        image.webpsave(path.c_str(), opts);
    } else if (format == QLatin1String("AVIF") || format == QLatin1String("HEIF")) {
        // AVIF and HEIF share the HEIF saver and differ only in the codec: AV1 or HEVC.
        opts->set("compression", format == QLatin1String("AVIF")
                                     ? VIPS_FOREIGN_HEIF_COMPRESSION_AV1
                                     : VIPS_FOREIGN_HEIF_COMPRESSION_HEVC);
        image.heifsave(path.c_str(), opts);
    } else if (format == QLatin1String("JXL")) {
        image.jxlsave(path.c_str(), opts);
    } else if (format == QLatin1String("TIFF")) {
        if (o.lzw) opts->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW);
        image.tiffsave(path.c_str(), opts);
    } else if (format == QLatin1String("GIF")) {
        image.gifsave(path.c_str(), opts);
    } else if (format == QLatin1String("JPEG2000")) {
        image.jp2ksave(path.c_str(), opts);
    } else {
        // Any format name not listed above ends here, including names of other routes passed
        // directly to this function.
        throw SaveError(QStringLiteral("não há gravador para o formato %1").arg(format));
    }
}

}  // namespace

// Yields packed 8-bit sRGB rows of 3 or 4 bands, width×bands bytes each, whatever the source's
// colour space, depth or band count.
Pixels to_pixels(const VImage& source) {
    VImage image = source;
    // A source that is not 8-bit sRGB is converted first; any format still not 8-bit is then cast.
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    // A single band is tripled into grey RGB.
    if (image.bands() == 1) image = image.bandjoin({image, image});
    // Grey plus alpha becomes the grey band three times followed by the alpha, giving four bands.
    if (image.bands() == 2)
        image = image.extract_band(0).bandjoin(
            {image.extract_band(0), image.extract_band(0), image.extract_band(1)});
    // More than four bands keeps only the first four.
    if (image.bands() > 4) image = image.extract_band(0, VImage::option()->set("n", 4));
    Pixels out{image.width(), image.height(), image.bands(), {}};
    size_t size = 0;
    // libvips returns a g_malloc buffer, so it is copied into the QByteArray and freed with
    // g_free.
    void* memory = image.write_to_memory(&size);
    out.data = QByteArray(static_cast<const char*>(memory), qsizetype(size));
    g_free(memory);
    return out;
}

QImage to_qimage(const Pixels& p) {
    // Wraps the pixel bytes without copying, using a stride of width×bands. Any band count other
    // than 4 is read as RGB888.
    const QImage view(reinterpret_cast<const uchar*>(p.data.constData()), p.width, p.height,
                      qsizetype(p.width) * p.bands,
                      p.bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The copy owns its pixels, so the result outlives p.data.
    return view.copy();
}

void write_image(const VImage& image, const QString& format, const SaveOptions& options,
                 const QString& path) {
    try {
        if (format == QLatin1String("TGA")) {
            write_bytes(tga_bytes(to_pixels(image)), path);
        } else if (format == QLatin1String("QOI")) {
            write_bytes(qoi_bytes(to_pixels(image)), path);
        } else if (format == QLatin1String("ICO")) {
            write_bytes(ico_bytes(icon_entries(image, options.ico_sizes)), path);
        } else if (format == QLatin1String("BMP")) {
            write_qimage(to_qimage(to_pixels(image)), "bmp", path);
        } else if (format == QLatin1String("PDF")) {
            write_pdf(to_qimage(to_pixels(image)), path);
        } else {
            // libvips takes a char* path, so the name is encoded with Qt's file-name encoding.
            write_with_vips(image, format, options, QFile::encodeName(path).toStdString());
        }
    } catch (const vips::VError& error) {
        // Clears the libvips error buffer, so this message does not reappear in later errors.
        vips_error_clear();
        const QString text = QString::fromUtf8(error.what()).trimmed();
        // An empty libvips message is replaced by a generic text, so the user never sees an empty
        // reason.
        throw SaveError(text.isEmpty() ? QStringLiteral("falha do codificador") : text);
    } catch (const std::runtime_error& error) {
        // A SaveError is rethrown unchanged; only other runtime errors are wrapped.
        if (dynamic_cast<const SaveError*>(&error)) throw;
        throw SaveError(QString::fromUtf8(error.what()));
    }
}

}  // namespace orvane::viewer
