/*
 * Turns the images that the codecs decode (CodecImage around a libvips image) into display QImages
 * and back. prepare runs the steps in order: an optional shrink to options.max_side, the
 * pixel-count limit, a copy into memory when a shrunk image must be turned, the EXIF orientation,
 * the ICC transform, and finally raster_to_qimage. Both shrinking steps ask the CodecImage to read
 * its file again through streamed(scale, done) and finish the reduction themselves.
 * raster_to_qimage first decodes packed codings, converts CMYK, Lab-like spaces and wide samples
 * to 8 bits, and then maps every band count to grey, RGB or RGBA. libvips errors leave as
 * LoadError with the codec's text.
 */
#include "decoders/prepare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QSet>

#include "decoders/codec/block_average.h"
#include "decoders/codec/codec_errors.h"
#include "decoders/color/color_management.h"
#include "decoders/color/normalize.h"
#include "decoders/decode.h"
#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "decoders/sample_array.h"

namespace orvane::decoders {
namespace {

using VipsBuffer = std::unique_ptr<void, decltype(&g_free)>;

// Renders the whole image into one buffer whose length goes to `size`; the unique_ptr releases it
// with g_free when it leaves scope.
VipsBuffer to_memory(const vips::VImage& image, size_t& size) {
    return VipsBuffer(image.write_to_memory(&size), &g_free);
}

template <typename T>
vips::VImage normalized(const vips::VImage& image) {
    // Materialises every pixel of every band before handing the samples to normalize_to_u8, so the
    // whole image is in memory at once. The result is grey for one band and sRGB otherwise.
    size_t size = 0;
    VipsBuffer pixels = to_memory(image, size);
    const size_t count = size / sizeof(T);
    const std::vector<uint8_t> bytes = normalize_to_u8(static_cast<const T*>(pixels.get()), count);
    return vips_image_from_pixels(
        bytes.data(), bytes.size(), image.width(), image.height(), image.bands(), VIPS_FORMAT_UCHAR,
        image.bands() == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
}

// Wide samples to 8 bits: 16-bit by their high byte, other wide types stretched.
vips::VImage to_eight_bits(const vips::VImage& image) {
    switch (image.format()) {
        case VIPS_FORMAT_UCHAR:
            return image;
        case VIPS_FORMAT_USHORT:
            // Keeps the high byte: 0xABCD becomes 0xAB, and 65535 becomes 255.
            return (image >> 8).cast(VIPS_FORMAT_UCHAR);
        case VIPS_FORMAT_CHAR:
            return normalized<int8_t>(image);
        case VIPS_FORMAT_SHORT:
            return normalized<int16_t>(image);
        case VIPS_FORMAT_INT:
            return normalized<int32_t>(image);
        case VIPS_FORMAT_UINT:
            return normalized<uint32_t>(image);
        case VIPS_FORMAT_FLOAT:
            return normalized<float>(image);
        case VIPS_FORMAT_DOUBLE:
            return normalized<double>(image);
        default:
            // Any other sample format is cast to double first and then goes through the double
            // path.
            return normalized<double>(image.cast(VIPS_FORMAT_DOUBLE));
    }
}

// CMYK without a profile: each of R, G, B is (255 - ink) x (255 - K) / 255, rounded.
vips::VImage cmyk_to_rgb(const vips::VImage& image) {
    // Up to two bytes are written per pixel for ink and K...
    const int bands = image.bands();
    size_t size = 0;
    VipsBuffer pixels = to_memory(image.cast(VIPS_FORMAT_UCHAR), size);
    const auto* in = static_cast<const uint8_t*>(pixels.get());
    const size_t count = static_cast<size_t>(image.width()) * image.height();
    // A fifth band is copied as alpha; any bands after it are dropped.
    const int out_bands = bands >= 5 ? 4 : 3;
    std::vector<uint8_t> out(count * out_bands);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = in + i * bands;
        uint8_t* q = out.data() + i * out_bands;
        const int white = 255 - p[3];
        for (int c = 0; c < 3; ++c) {
            const int t = (255 - p[c]) * white + 128;
            // A rounded division by 255: with ink 0 and K 0, t is 65153, and (254 + 65153) >> 8
            // gives 255. With K 128 and no ink, t is 32513, giving 127.
            q[c] = static_cast<uint8_t>(((t >> 8) + t) >> 8);
        }
        if (out_bands == 4) q[3] = p[4];
    }
    return vips_image_from_pixels(out.data(), out.size(), image.width(), image.height(), out_bands,
                                  VIPS_FORMAT_UCHAR);
}

// Stage one: wide and non-RGB layouts to 8-bit grey or RGB(A).
vips::VImage stage_one(vips::VImage image) {
    // Coded images are expanded first; STEAL gives the new VImage the decoded reference, so it is
    // released with it.
    if (image.coding() != VIPS_CODING_NONE) {
        VipsImage* decoded = nullptr;
        if (vips_image_decode(image.get_image(), &decoded)) throw vips::VError();
        image = vips::VImage(decoded, vips::STEAL);
    }
    const VipsInterpretation interpretation = image.interpretation();
    // CMYK with fewer than four bands falls through to the plain 8-bit path.
    if (interpretation == VIPS_INTERPRETATION_CMYK && image.bands() >= 4) return cmyk_to_rgb(image);
    if (interpretation == VIPS_INTERPRETATION_LAB || interpretation == VIPS_INTERPRETATION_LABS ||
        interpretation == VIPS_INTERPRETATION_LCH || interpretation == VIPS_INTERPRETATION_XYZ ||
        interpretation == VIPS_INTERPRETATION_YXY || interpretation == VIPS_INTERPRETATION_scRGB ||
        interpretation == VIPS_INTERPRETATION_HSV) {
        // These spaces are converted by libvips to sRGB and then cast to 8 bits.
        return image.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);
    }
    return to_eight_bits(image);
}

// Only 1, 3 and 4 bands reach here after stage two, so the default case means RGBA.
QImage::Format qimage_format(int bands) {
    switch (bands) {
        case 1:
            return QImage::Format_Grayscale8;
        case 3:
            return QImage::Format_RGB888;
        default:
            return QImage::Format_RGBA8888;
    }
}

}  // namespace

QImage raster_to_qimage(const CodecImage& codec_image) {
    try {
        vips::VImage image = stop_when_cancelled(stage_one(codec_image.image()));
        // Stage two: every layout ends as grey, RGB or RGBA.
        const int bands = image.bands();
        // Grey plus alpha becomes RGBA by repeating the grey band three times.
        if (bands == 2) {
            vips::VImage grey = image.extract_band(0);
            image = vips::VImage::bandjoin({grey, grey, grey, image.extract_band(1)});
        } else if (bands > 4) {
            // More than four bands keep only the first four.
            image = image.extract_band(0, vips::VImage::option()->set("n", 4));
        }
        const int out_bands = image.bands();
        const int width = image.width();
        const int height = image.height();
        QImage result(width, height, qimage_format(out_bands));
        // QImage comes out null when it cannot allocate its pixels.
        if (result.isNull()) throw LoadError(QStringLiteral("memória insuficiente para a imagem"));
        const size_t row = static_cast<size_t>(width) * out_bands;
        // The direct path needs QImage rows without padding. Qt aligns each line to four bytes, so
        // RGB888 at width 3 has 9 bytes of pixels in a 12-byte line and takes the copying branch.
        if (static_cast<size_t>(result.bytesPerLine()) == row) {
            // Let libvips write straight into the QImage's pixels.
            VipsImage* target = vips_image_new_from_memory(result.bits(), row * height, width,
                                                           height, out_bands, VIPS_FORMAT_UCHAR);
            if (!target) throw vips::VError();
            // The wrapper owns the libvips header, which is released on return or throw; the pixel
            // memory stays the QImage's.
            vips::VImage wrapper(target, vips::STEAL);
            if (vips_image_write(image.get_image(), target)) throw vips::VError();
        } else {
            size_t size = 0;
            VipsBuffer pixels = to_memory(image, size);
            if (size < row * height) throw LoadError(QStringLiteral("imagem incompleta"));
            const auto* in = static_cast<const uint8_t*>(pixels.get());
            // Each row goes to its own scanLine, which skips the line padding.
            for (int y = 0; y < height; ++y) std::memcpy(result.scanLine(y), in + row * y, row);
        }
        return result;
    } catch (const vips::VError& error) {
        throw LoadError(codec_error_text(error));
    }
}

CodecImage qimage_to_raster(const QImage& image) {
    // Converting to RGBA8888 first means every later offset assumes four bytes per pixel.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int width = rgba.width();
    const int height = rgba.height();
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(row * height);
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        const uchar* line = rgba.constScanLine(y);
        std::memcpy(pixels.data() + row * y, line, row);
        // Stops checking once one alpha below 255 is found; the copying continues.
        for (int x = 0; opaque && x < width; ++x) opaque = line[x * 4 + 3] == 255;
    }
    vips::VImage raster =
        vips_image_from_pixels(pixels.data(), pixels.size(), width, height, 4, VIPS_FORMAT_UCHAR);
    // An image whose every alpha is 255 loses its alpha band and becomes RGB.
    if (opaque) raster = raster.extract_band(0, vips::VImage::option()->set("n", 3));
    return CodecImage::from_vips(raster);
}

CodecImage shrink_to_side(const CodecImage& image, int side) {
    const int width = image.width();
    const int height = image.height();
    // A side of 0 or less, or an image already inside the square, comes back unchanged.
    if (side <= 0 || (width <= side && height <= side)) return image;
    int new_width = side;
    int new_height = side;
    // The longer side takes `side` and the other side is scaled: 6000 x 4000 with side 1000 gives
    // 1000 x 667 (666.67 rounded), and never less than 1 pixel.
    if (width >= height) {
        new_height =
            std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * side / width)));
    } else {
        new_width =
            std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * side / height)));
    }
    try {
        // Read again in one pass, JPEG at the largest DCT scale that keeps both sides at least
        // the target's.
        int scale = 1;
        // The largest factor whose result still covers the target: for 6000 x 4000 to 1000 x 667,
        // 8 gives 750 wide, which is too small, and 4 gives 1500 x 1000, which is chosen.
        for (int candidate : {8, 4, 2}) {
            if (width / candidate >= new_width && height / candidate >= new_height) {
                scale = candidate;
                break;
            }
        }
        int done = 1;
        const CodecImage source = image.streamed(scale, done);
        const vips::VImage& in = source.image();
        // The rest of the way is reduced separately on each axis, from the streamed size to the
        // exact target.
        vips::VImage out = in.reduce(static_cast<double>(in.width()) / new_width,
                                     static_cast<double>(in.height()) / new_height,
                                     vips::VImage::option()->set("kernel", VIPS_KERNEL_LINEAR));
        // Rounding inside reduce can leave the result a pixel short; embed pads it to the exact
        // size by repeating the edge pixels.
        if (out.width() != new_width || out.height() != new_height) {
            out = out.embed(0, 0, new_width, new_height,
                            vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        }
        return source.with_image(out);
    } catch (const vips::VError& error) {
        throw LoadError(codec_error_text(error));
    }
}

bool plays_as_animation(const CodecImage& image, const QString& ext) {
    // Built once, on the first call.
    static const QSet<QString> animating = {QStringLiteral("GIF"),  QStringLiteral("PNG"),
                                            QStringLiteral("WEBP"), QStringLiteral("AVIF"),
                                            QStringLiteral("JXL"),  QStringLiteral("FLI")};
    return image.frame_count() > 1 && image.is_animated() &&
           (ANIMATED_EXTS.contains(ext) || animating.contains(image.format_id()));
}

CodecImage apply_orientation(const CodecImage& image) {
    // Orientation 1 returns at once. A failed turn returns the image unturned rather than
    // throwing.
    if (image.orientation() == 1) return image;
    try {
        return image.with_image(image.image().autorot());
    } catch (const vips::VError&) {
        return image;
    }
}

CodecImage limit_size(const CodecImage& image, Decoded& record) {
    // A factor of 1 means the image is within the pixel limit and comes back untouched, with
    // record.reduced left as it was.
    const int factor =
        reduction_factor(std::uint64_t(image.width()), std::uint64_t(image.height()));
    if (factor == 1) return image;
    record.reduced = true;
    // The file is read again in one pass (JPEG already reduced by its DCT scale) and shrunk as it
    // streams, never held whole.
    int done = 1;
    const CodecImage source = image.streamed(factor, done);
    // `done` reports how much of the factor the reread already achieved: with factor 6 and done 2,
    // the remaining 3 is done by shrink_blocks.
    const int rest = factor / done;
    if (rest == 1) return source;
    try {
        return source.with_image(shrink_blocks(source.image(), rest));
    } catch (const vips::VError&) {
        // The libvips error buffer is cleared before the fallback, so the first failure's text
        // does not carry over. The fallback aims at the original size divided by the factor, at
        // least 1 x 1.
        vips_error_clear();
        const int width = std::max(1, image.width() / factor);
        const int height = std::max(1, image.height() / factor);
        try {
            return source.with_image(source.image().resize(
                static_cast<double>(width) / source.width(),
                vips::VImage::option()
                    ->set("vscale", static_cast<double>(height) / source.height())
                    ->set("kernel", VIPS_KERNEL_LINEAR)));
        } catch (const vips::VError& error) {
            throw LoadError(codec_error_text(error));
        }
    }
}

QImage prepare(const CodecImage& image, const DecodeOptions& options, Decoded& record,
               bool transpose) {
    // Each step returns a new CodecImage, so the caller's image is never changed.
    CodecImage current = image;
    if (options.max_side > 0) current = shrink_to_side(current, options.max_side);
    // The size limit comes before the turn, so that a huge file is read once, top to bottom.
    current = limit_size(current, record);
    // The copy happens only when an image will be turned and it is no longer the caller's own
    // libvips image, which means a shrinking step produced it.
    if (transpose && current.orientation() != 1 &&
        current.image().get_image() != image.image().get_image()) {
        // A shrunk image is read from a file streamed top to bottom, which a turn by a quarter
        // would make hold whole at its full size: the small result is made first, then turned.
        try {
            current = current.with_image(current.image().copy_memory());
        } catch (const vips::VError& error) {
            throw LoadError(codec_error_text(error));
        }
    }
    if (transpose) current = apply_orientation(current);
    // Colour management runs on the already shrunk and turned image, so it touches the fewest
    // pixels.
    if (options.apply_icc) current = apply_icc(current);
    return raster_to_qimage(current);
}

}  // namespace orvane::decoders
