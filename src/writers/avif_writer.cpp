/*
 * Encodes a vips image as AVIF bytes in memory. The samples are brought to 8, 10 or 12 bits and an
 * avifImage is created with the layout's chroma, colour description, ICC profile and metadata. The
 * packed RGB pixels are converted to YUV and encoded with one fixed quantizer derived from
 * quality. unique_ptr deleters release every libavif and GLib buffer on each path, including
 * throws.
 */
#include "writers/avif_writer.h"

#include <cstring>
#include <memory>

#include <avif/avif.h>

#include "writers/atomic_replace.h"

namespace orvane::viewer {

namespace {

// Overloads chosen by pointer type, so one deleter serves both owners.
struct AvifFree {
    void operator()(avifImage* p) const { avifImageDestroy(p); }
    void operator()(avifEncoder* p) const { avifEncoderDestroy(p); }
};

void check(avifResult result) {
    if (result != AVIF_RESULT_OK) throw SaveError(QString::fromUtf8(avifResultToString(result)));
}

// Any value other than "444" or "422", including an empty one, gives 4:2:0.
avifPixelFormat pixel_format(const QString& chroma) {
    if (chroma == QLatin1String("444")) return AVIF_PIXEL_FORMAT_YUV444;
    if (chroma == QLatin1String("422")) return AVIF_PIXEL_FORMAT_YUV422;
    return AVIF_PIXEL_FORMAT_YUV420;
}

}  // namespace

QByteArray avif_bytes(const vips::VImage& source, int quality, const HeifLayout& layout,
                      const QByteArray& exif, const QByteArray& xmp) {
    // Rounds up to the depths AVIF supports: 9 gives 10, 11 and 16 give 12, 8 or less gives 8.
    const int depth = layout.bit_depth > 10 ? 12 : layout.bit_depth > 8 ? 10 : 8;
    const vips::VImage image = samples_at_depth(source, depth);
    // Four bands are taken as RGBA; anything else is handed to libavif as RGB.
    const bool alpha = image.bands() == 4;
    std::unique_ptr<avifImage, AvifFree> picture(
        avifImageCreate(uint32_t(image.width()), uint32_t(image.height()), uint32_t(depth),
                        pixel_format(layout.chroma)));
    if (!picture) throw SaveError(QStringLiteral("sem memória para a imagem AVIF"));
    // Without a colour description the values avifImageCreate chose stay.
    if (layout.colour) {
        picture->colorPrimaries = avifColorPrimaries(layout.colour->primaries);
        picture->transferCharacteristics = avifTransferCharacteristics(layout.colour->transfer);
        picture->matrixCoefficients = avifMatrixCoefficients(layout.colour->matrix);
        picture->yuvRange = layout.colour->full_range ? AVIF_RANGE_FULL : AVIF_RANGE_LIMITED;
    }
    if (!layout.icc.isEmpty())
        avifImageSetProfileICC(picture.get(),
                               reinterpret_cast<const uint8_t*>(layout.icc.constData()),
                               size_t(layout.icc.size()));
    if (!exif.isEmpty())
        avifImageSetMetadataExif(picture.get(), reinterpret_cast<const uint8_t*>(exif.constData()),
                                 size_t(exif.size()));
    if (!xmp.isEmpty())
        avifImageSetMetadataXMP(picture.get(), reinterpret_cast<const uint8_t*>(xmp.constData()),
                                size_t(xmp.size()));

    size_t size = 0;
    void* memory = image.write_to_memory(&size);
    // The buffer from write_to_memory is freed with g_free when this scope ends.
    std::unique_ptr<void, decltype(&g_free)> pixels(memory, g_free);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, picture.get());
    rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = uint32_t(depth);
    rgb.pixels = static_cast<uint8_t*>(memory);
    // Assumes rows without padding: a 1000x500 RGB image at 8 bits is 1,500,000 bytes, giving 3000
    // per row, and at 10 bits 6000.
    rgb.rowBytes = uint32_t(size / size_t(image.height()));
    // The conversion reads the matrix coefficients and range set above, so they must be in place
    // first.
    check(avifImageRGBToYUV(picture.get(), &rgb));

    std::unique_ptr<avifEncoder, AvifFree> encoder(avifEncoderCreate());
    if (!encoder) throw SaveError(QStringLiteral("sem codificador AVIF"));
    // Quality 100 is quantizer 0 (the finest), 0 is 63.
    const int quantizer = std::clamp((100 - quality) * 63 / 100, 0, 63);
    // Equal minimum and maximum fix the quantizer instead of letting the encoder choose within a
    // range.
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
    encoder->speed = 6;
    avifRWData out = AVIF_DATA_EMPTY;
    const avifResult result = avifEncoderWrite(encoder.get(), picture.get(), &out);
    // Copied out before the buffer is freed; the result is checked afterwards so the buffer is
    // freed on failure too.
    QByteArray bytes(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
    avifRWDataFree(&out);
    check(result);
    return bytes;
}

}  // namespace orvane::viewer
