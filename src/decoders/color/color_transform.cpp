/*
 * Wraps one LittleCMS transform to sRGB. The layout and vips band format pick the lcms2 input and
 * output pixel formats, and the constructor builds the transform once. apply copies the vips image
 * to memory, runs every row through the transform with explicit strides and wraps the result as a
 * vips image of the same sample type. Unsupported layouts, sample types or profiles surface as
 * std::runtime_error.
 */
#include "decoders/color/color_transform.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "decoders/load_error.h"

namespace orvane::decoders {

namespace {

struct Formats {
    cmsUInt32Number in;
    cmsUInt32Number out;
    int in_bands;
    int out_bands;
};

// lcms2 sample type bits for a vips band format (BYTES_SH 0 means double).
cmsUInt32Number sample_bits(VipsBandFormat format) {
    // Only 8-bit, 16-bit, float and double samples map to an lcms2 type; any other vips format
    // throws.
    switch (format) {
        case VIPS_FORMAT_UCHAR:
            return BYTES_SH(1);
        case VIPS_FORMAT_USHORT:
            return BYTES_SH(2);
        case VIPS_FORMAT_FLOAT:
            return FLOAT_SH(1) | BYTES_SH(4);
        case VIPS_FORMAT_DOUBLE:
            return FLOAT_SH(1) | BYTES_SH(0);
        default:
            throw std::runtime_error("tipo de amostra sem conversão de cor");
    }
}

Formats formats_for(PixelLayout layout, VipsBandFormat format) {
    const cmsUInt32Number bits = sample_bits(format);
    const cmsUInt32Number rgb = COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | bits;
    // RGBA adds the alpha as one extra channel that lcms2 does not convert.
    const cmsUInt32Number rgba = rgb | EXTRA_SH(1);
    switch (layout) {
        case PixelLayout::RGB:
            return {rgb, rgb, 3, 3};
        case PixelLayout::RGBA:
            return {rgba, rgba, 4, 4};
        case PixelLayout::CMYK:
            // Float CMYK counts ink in percent in lcms2, not in the unit range the codec gives.
            if (format == VIPS_FORMAT_FLOAT || format == VIPS_FORMAT_DOUBLE) break;
            return {COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4) | bits, rgb, 4, 3};
        case PixelLayout::Grey8:
        case PixelLayout::Grey16:
        case PixelLayout::FloatGrey:
            // Grey input always leaves as three-band RGB, so one band becomes three.
            return {COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | bits, rgb, 1, 3};
        default:
            break;
    }
    throw std::runtime_error("layout sem conversão de cor");
}

VipsInterpretation rgb_interpretation(VipsBandFormat format) {
    return format == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
}

}  // namespace

ColorTransform::ColorTransform(const QByteArray& profile, PixelLayout layout, VipsBandFormat format)
    : format_(format) {
    // Formats are resolved first, so an unsupported layout or sample type throws before any
    // profile is opened.
    const Formats formats = formats_for(layout, format);
    in_bands_ = formats.in_bands;
    out_bands_ = formats.out_bands;
    IccProfile input(profile);
    if (!input) throw std::runtime_error("perfil ICC ilegível");
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (!srgb) throw std::runtime_error("perfil sRGB indisponível");
    const cmsUInt32Number flags = layout == PixelLayout::RGBA ? cmsFLAGS_COPY_ALPHA : 0;
    transform_ =
        cmsCreateTransform(input.get(), formats.in, srgb, formats.out, INTENT_PERCEPTUAL, flags);
    // A built transform no longer needs its profiles, so sRGB is closed here whether creation
    // succeeded or not.
    cmsCloseProfile(srgb);
    if (!transform_) throw std::runtime_error("o perfil ICC não serve para este tipo de imagem");
}

ColorTransform::~ColorTransform() {
    if (transform_) cmsDeleteTransform(transform_);
}

CodecImage ColorTransform::apply(const CodecImage& image) const {
    const vips::VImage& in = image.image();
    if (in.bands() != in_bands_ || in.format() != format_)
        throw std::runtime_error("layout inesperado");
    const int width = in.width();
    const int height = in.height();
    const size_t sample = vips_format_sizeof(format_);
    size_t size = 0;
    // write_to_memory hands back a glib buffer, released by g_free when `pixels` leaves scope,
    // including on the throws below.
    void* raw = in.write_to_memory(&size);
    std::unique_ptr<void, decltype(&g_free)> pixels(raw, &g_free);
    const size_t in_stride = static_cast<size_t>(width) * in_bands_ * sample;
    const size_t out_stride = static_cast<size_t>(width) * out_bands_ * sample;
    if (size < in_stride * static_cast<size_t>(height))
        throw std::runtime_error("imagem incompleta");
    std::vector<uint8_t> out(out_stride * static_cast<size_t>(height));
    // Only RGBA has four output bands. Input and output are then the same size, and the copy puts
    // the alpha in place before the colour bands are overwritten.
    if (out_bands_ == 4)
        std::memcpy(out.data(), pixels.get(), out.size());  // alpha is copied through
    cmsDoTransformLineStride(
        transform_, pixels.get(), out.data(), static_cast<cmsUInt32Number>(width),
        static_cast<cmsUInt32Number>(height), static_cast<cmsUInt32Number>(in_stride),
        static_cast<cmsUInt32Number>(out_stride), 0, 0);
    return image.with_image(vips_image_from_pixels(
        out.data(), out.size(), width, height, out_bands_, format_, rgb_interpretation(format_)));
}

}  // namespace orvane::decoders
