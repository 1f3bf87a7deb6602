/*
 * Carries a source TIFF's storage choices into a save and its descriptive tags into the result.
 * keep_tiff_layout reads the compression, bilevel depth, predictor and resolution into SaveOptions
 * for the writer. restore_tiff_tags opens the finished file for update and adds the source's
 * descriptive tags that the writer left out, dropping resolution on request. It then hands
 * rationals to copy_tiff_rationals. Both functions silence libtiff's handlers while they open
 * files.
 */
#include "writers/tiff_layout.h"

#include <memory>
#include <tuple>

#include <QFile>

#include <tiffio.h>

#include "writers/atomic_replace.h"
#include "writers/in_place_file.h"
#include "writers/tiff_rationals.h"

namespace orvane::viewer {

namespace {

// This deleter lets unique_ptr call TIFFClose on every exit, including the early return and the
// throw below.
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
    // The handlers are silenced only around the open, so a malformed file does not report through
    // the old handlers while it is probed.
    const TIFFErrorHandler old_warning = TIFFSetWarningHandler(quiet);
    const TIFFErrorHandler old_error = TIFFSetErrorHandler(quiet);
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    TIFFSetWarningHandler(old_warning);
    TIFFSetErrorHandler(old_error);
    // When the source cannot be opened, options keep the values they came in with.
    if (!tiff) return;
    uint16_t compression = COMPRESSION_NONE;
    // TIFFGetFieldDefaulted supplies libtiff's default when the tag is absent, so an untagged file
    // counts as uncompressed.
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    options.tiff_compression = vips_compression(compression);
    // A bilevel picture stays one bit deep; fax compression holds nothing else.
    uint16_t bits = 8, samples = 1;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    // The image must also still have one band: a 1-bit source that now has three bands is not
    // treated as bilevel.
    const bool bilevel = bits == 1 && samples == 1 && image.bands() == 1;
    if (bilevel) options.tiff_bitdepth = 1;
    // This check must follow the bilevel test; fax compression on anything but a one-bit picture
    // falls back to LZW.
    if (options.tiff_compression == VIPS_FOREIGN_TIFF_COMPRESSION_CCITTFAX4 && !bilevel)
        options.tiff_compression = VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
    uint16_t predictor = PREDICTOR_NONE;
    // TIFFGetField is used without a default, so a file with no predictor tag leaves
    // tiff_predictor unset.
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
    // Both resolutions must be present and positive; otherwise resolution stays unset.
    if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0) {
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        // Any unit but centimetres counts as inches. For example, 300 per inch is 300/25.4 ≈ 11.81
        // per mm.
        const double per_mm = unit == RESUNIT_CENTIMETER ? 10.0 : 25.4;
        options.resolution =
            SaveOptions::Resolution{x / per_mm, y / per_mm, unit != RESUNIT_CENTIMETER};
    }
}

namespace {

// Copies one tag of from into to when to lacks it; read and write take the tag's arguments.
template <typename... Values>
void copy_tag(TIFF* from, TIFF* to, uint32_t tag) {
    // std::apply unpacks the tuple so that TIFFGetField receives one pointer per argument the tag
    // takes.
    std::tuple<Values...> values{};
    std::apply(
        [&](Values&... v) {
            if (TIFFGetField(from, tag, &v...) == 1) {
                // A separate tuple probes the target, so v keeps the source's values for
                // TIFFSetField.
                std::tuple<Values...> present{};
                if (std::apply([&](Values&... p) { return TIFFGetField(to, tag, &p...); },
                               present) != 1)
                    TIFFSetField(to, tag, v...);
            }
        },
        values);
}

uint16_t field(TIFF* tiff, uint32_t tag, uint16_t fallback) {
    uint16_t value = fallback;
    TIFFGetFieldDefaulted(tiff, tag, &value);
    return value;
}

// Whether both files hold their samples alike: the same bits, kind and count of samples.
bool same_samples(TIFF* a, TIFF* b) {
    // A tag absent with no default in both files reads as 0 in each and compares equal.
    for (const uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLEFORMAT, TIFFTAG_SAMPLESPERPIXEL,
                               TIFFTAG_PHOTOMETRIC})
        if (field(a, tag, 0) != field(b, tag, 0)) return false;
    return true;
}

// The tags of from's first directory that describe the picture rather than lay out its pixels,
// copied into to where the writers left them out (those they wrote stay as written).
void copy_description(TIFF* from, TIFF* to) {
    for (const uint32_t tag :
         {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL,
          TIFFTAG_PAGENAME, TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST,
          TIFFTAG_HOSTCOMPUTER, TIFFTAG_TARGETPRINTER, TIFFTAG_COPYRIGHT})
        copy_tag<char*>(from, to, tag);
    copy_tag<float*>(from, to, TIFFTAG_WHITEPOINT);
    copy_tag<float*>(from, to, TIFFTAG_PRIMARYCHROMATICITIES);
    copy_tag<float*>(from, to, TIFFTAG_YCBCRCOEFFICIENTS);
    copy_tag<float*>(from, to, TIFFTAG_REFERENCEBLACKWHITE);
    copy_tag<float>(from, to, TIFFTAG_XPOSITION);
    copy_tag<float>(from, to, TIFFTAG_YPOSITION);
    copy_tag<uint16_t, uint16_t>(from, to, TIFFTAG_PAGENUMBER);
    copy_tag<uint16_t, uint16_t>(from, to, TIFFTAG_HALFTONEHINTS);
    // The bit order libtiff writes in, stated as the source stated it.
    uint16_t fill = 0;
    // The fill order is copied only when the source states MSB2LSB.
    if (TIFFGetField(from, TIFFTAG_FILLORDER, &fill) == 1 && fill == FILLORDER_MSB2LSB)
        copy_tag<uint16_t>(from, to, TIFFTAG_FILLORDER);
    // What refers to the samples' values holds while they are stored alike.
    if (!same_samples(from, to)) return;
    copy_tag<double>(from, to, TIFFTAG_SMINSAMPLEVALUE);
    copy_tag<double>(from, to, TIFFTAG_SMAXSAMPLEVALUE);
    copy_tag<uint16_t>(from, to, TIFFTAG_INKSET);
    uint16_t extra = 0;
    uint16_t* kinds = nullptr;
    // If the source has no extra samples, extra stays 0.
    TIFFGetField(from, TIFFTAG_EXTRASAMPLES, &extra, &kinds);
    // The transfer function takes three tables when more than one colour sample remains, else one.
    // RGB plus alpha is 4-1=3, so three tables; grey plus alpha is 2-1=1, so one.
    if (field(from, TIFFTAG_SAMPLESPERPIXEL, 1) - extra > 1)
        copy_tag<uint16_t*, uint16_t*, uint16_t*>(from, to, TIFFTAG_TRANSFERFUNCTION);
    else
        copy_tag<uint16_t*>(from, to, TIFFTAG_TRANSFERFUNCTION);
}

}  // namespace

// If the source cannot be opened, the written file's directory is still rewritten, with resolution
// dropped if asked. If the written file cannot be opened, this throws.
void restore_tiff_tags(const QString& source, const QString& written, bool drop_resolution) {
    const TIFFErrorHandler old_warning = TIFFSetWarningHandler(quiet);
    const TIFFErrorHandler old_error = TIFFSetErrorHandler(quiet);
    std::unique_ptr<TIFF, TiffClose> from(TIFFOpen(QFile::encodeName(source).constData(), "r"));
    std::unique_ptr<TIFF, TiffClose> to(TIFFOpen(QFile::encodeName(written).constData(), "r+"));
    bool ok = bool(to);
    if (ok) {
        if (from) copy_description(from.get(), to.get());
        if (drop_resolution) {
            TIFFUnsetField(to.get(), TIFFTAG_XRESOLUTION);
            TIFFUnsetField(to.get(), TIFFTAG_YRESOLUTION);
            TIFFUnsetField(to.get(), TIFFTAG_RESOLUTIONUNIT);
        }
        ok = TIFFRewriteDirectory(to.get()) == 1;
        // The written file is closed after its directory is rewritten, before copy_tiff_rationals
        // takes the file by path.
        to.reset();
        // This step is skipped when the source could not be opened.
        if (ok && from) ok = copy_tiff_rationals(read_file(source), written);
    }
    // The handlers are restored before any throw, so a failure does not leave libtiff silenced.
    TIFFSetWarningHandler(old_warning);
    TIFFSetErrorHandler(old_error);
    if (!ok) throw SaveError(QStringLiteral("não foi possível reescrever o diretório do TIFF"));
}

}  // namespace orvane::viewer
