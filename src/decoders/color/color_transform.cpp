#include "decoders/color/color_transform.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "decoders/load_error.h"

namespace orvane::decoders {

IccProfile::IccProfile(const QByteArray& bytes)
    : handle_(bytes.isEmpty() ? nullptr
                              : cmsOpenProfileFromMem(bytes.constData(),
                                                      static_cast<cmsUInt32Number>(bytes.size()))) {
}

IccProfile::~IccProfile() {
    if (handle_) cmsCloseProfile(handle_);
}

QString IccProfile::description() const {
    if (!handle_) return {};
    wchar_t buffer[512] = {};
    const cmsUInt32Number length =
        cmsGetProfileInfo(handle_, cmsInfoDescription, "en", "US", buffer, sizeof(buffer));
    if (length == 0) return {};
    return QString::fromWCharArray(buffer).trimmed();
}

namespace {

struct Formats {
    cmsUInt32Number in;
    cmsUInt32Number out;
    int in_bands;
    int out_bands;
};

Formats formats_for(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::RGB:
            return {TYPE_RGB_8, TYPE_RGB_8, 3, 3};
        case PixelLayout::RGBA:
            return {TYPE_RGBA_8, TYPE_RGBA_8, 4, 4};
        case PixelLayout::CMYK:
            return {TYPE_CMYK_8, TYPE_RGB_8, 4, 3};
        case PixelLayout::Grey8:
            return {TYPE_GRAY_8, TYPE_RGB_8, 1, 3};
        default:
            throw std::runtime_error("layout sem conversão de cor");
    }
}

}  // namespace

ColorTransform::ColorTransform(const QByteArray& profile, PixelLayout layout) : layout_(layout) {
    const Formats formats = formats_for(layout);
    in_bands_ = formats.in_bands;
    out_bands_ = formats.out_bands;
    IccProfile input(profile);
    if (!input) throw std::runtime_error("perfil ICC ilegível");
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (!srgb) throw std::runtime_error("perfil sRGB indisponível");
    const cmsUInt32Number flags = layout == PixelLayout::RGBA ? cmsFLAGS_COPY_ALPHA : 0;
    transform_ =
        cmsCreateTransform(input.get(), formats.in, srgb, formats.out, INTENT_PERCEPTUAL, flags);
    cmsCloseProfile(srgb);
    if (!transform_) throw std::runtime_error("o perfil ICC não serve para este tipo de imagem");
}

ColorTransform::~ColorTransform() {
    if (transform_) cmsDeleteTransform(transform_);
}

CodecImage ColorTransform::apply(const CodecImage& image) const {
    const vips::VImage& in = image.image();
    if (in.bands() != in_bands_ || in.format() != VIPS_FORMAT_UCHAR)
        throw std::runtime_error("layout inesperado");
    const int width = in.width();
    const int height = in.height();
    size_t size = 0;
    void* raw = in.write_to_memory(&size);
    std::unique_ptr<void, decltype(&g_free)> pixels(raw, &g_free);
    const size_t in_stride = static_cast<size_t>(width) * in_bands_;
    const size_t out_stride = static_cast<size_t>(width) * out_bands_;
    if (size < in_stride * static_cast<size_t>(height))
        throw std::runtime_error("imagem incompleta");
    std::vector<uint8_t> out(out_stride * static_cast<size_t>(height));
    if (out_bands_ == 4)
        std::memcpy(out.data(), pixels.get(), out.size());  // alpha is copied through
    cmsDoTransformLineStride(
        transform_, pixels.get(), out.data(), static_cast<cmsUInt32Number>(width),
        static_cast<cmsUInt32Number>(height), static_cast<cmsUInt32Number>(in_stride),
        static_cast<cmsUInt32Number>(out_stride), 0, 0);
    return image.with_image(vips_image_from_pixels(out.data(), out.size(), width, height,
                                                   out_bands_, VIPS_FORMAT_UCHAR));
}

}  // namespace orvane::decoders
