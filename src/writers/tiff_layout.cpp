#include "writers/tiff_layout.h"

#include <memory>

#include <QFile>

#include <tiffio.h>

#include "writers/atomic_replace.h"

namespace orvane::viewer {

namespace {

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

std::optional<VipsForeignTiffCompression> vips_compression(uint16_t scheme) {
    switch (scheme) {
        case COMPRESSION_NONE:
            return VIPS_FOREIGN_TIFF_COMPRESSION_NONE;
        case COMPRESSION_LZW:
            return VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE;
        case COMPRESSION_PACKBITS:
            return VIPS_FOREIGN_TIFF_COMPRESSION_PACKBITS;
        case COMPRESSION_JPEG:
            return VIPS_FOREIGN_TIFF_COMPRESSION_JPEG;
        case COMPRESSION_ZSTD:
            return VIPS_FOREIGN_TIFF_COMPRESSION_ZSTD;
        case COMPRESSION_WEBP:
            return VIPS_FOREIGN_TIFF_COMPRESSION_WEBP;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:  // the writer has group 4 alone, as compact
            return VIPS_FOREIGN_TIFF_COMPRESSION_CCITTFAX4;
        default:  // a scheme the writer lacks: LZW keeps every sample
            return VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
    }
}

// libtiff's warnings about odd tags are no failure of the save.
void quiet(const char*, const char*, va_list) {}

}  // namespace

void keep_tiff_layout(const QString& path, const vips::VImage& image, SaveOptions& options) {
    const TIFFErrorHandler old_warning = TIFFSetWarningHandler(quiet);
    const TIFFErrorHandler old_error = TIFFSetErrorHandler(quiet);
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    TIFFSetWarningHandler(old_warning);
    TIFFSetErrorHandler(old_error);
    if (!tiff) return;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    options.tiff_compression = vips_compression(compression);
    // A bilevel picture stays one bit deep; fax compression holds nothing else.
    uint16_t bits = 8, samples = 1;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    const bool bilevel = bits == 1 && samples == 1 && image.bands() == 1;
    if (bilevel) options.tiff_bitdepth = 1;
    if (options.tiff_compression == VIPS_FOREIGN_TIFF_COMPRESSION_CCITTFAX4 && !bilevel)
        options.tiff_compression = VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
    uint16_t predictor = PREDICTOR_NONE;
    if (TIFFGetField(tiff.get(), TIFFTAG_PREDICTOR, &predictor)) {
        if (predictor == PREDICTOR_HORIZONTAL)
            options.tiff_predictor = VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL;
        else if (predictor == PREDICTOR_FLOATINGPOINT)
            options.tiff_predictor = VIPS_FOREIGN_TIFF_PREDICTOR_FLOAT;
        else
            options.tiff_predictor = VIPS_FOREIGN_TIFF_PREDICTOR_NONE;
    }
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0) {
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        const double per_mm = unit == RESUNIT_CENTIMETER ? 10.0 : 25.4;
        options.resolution =
            SaveOptions::Resolution{x / per_mm, y / per_mm, unit != RESUNIT_CENTIMETER};
    }
}

void drop_tiff_resolution(const QString& path) {
    const TIFFErrorHandler old_warning = TIFFSetWarningHandler(quiet);
    const TIFFErrorHandler old_error = TIFFSetErrorHandler(quiet);
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r+"));
    bool ok = bool(tiff);
    if (ok) {
        TIFFUnsetField(tiff.get(), TIFFTAG_XRESOLUTION);
        TIFFUnsetField(tiff.get(), TIFFTAG_YRESOLUTION);
        TIFFUnsetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT);
        ok = TIFFRewriteDirectory(tiff.get()) == 1;
        tiff.reset();
    }
    TIFFSetWarningHandler(old_warning);
    TIFFSetErrorHandler(old_error);
    if (!ok) throw SaveError(QStringLiteral("não foi possível reescrever o diretório do TIFF"));
}

}  // namespace orvane::viewer
