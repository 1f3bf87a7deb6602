/*
 * Maps images with embedded ICC profiles to sRGB through cached ColorTransform objects. apply_icc
 * settles the layout the samples really have, and icc_transform looks up or builds the transform
 * keyed by profile hash, layout and sample type. Any failure leaves the image as it was. The cache
 * is shared by all threads under one mutex and stores null results too, so an unusable or
 * already-sRGB profile is judged only once per key.
 */
#include "decoders/color/color_management.h"

#include <map>
#include <mutex>
#include <tuple>

#include "base/log.h"
#include "decoders/color/color_transform.h"

namespace orvane::decoders {
namespace {

using CacheKey = std::tuple<quint64, PixelLayout, VipsBandFormat>;

std::mutex icc_lock;
std::map<CacheKey, std::shared_ptr<const ColorTransform>> icc_cache;

// 64-bit FNV-1a over the whole profile.
quint64 profile_hash(const QByteArray& bytes) {
    quint64 hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

const app::Logger& log() {
    static const app::Logger logger(QStringLiteral("orvanephotos.decoders"));
    return logger;
}

bool convertible(PixelLayout layout) {
    return layout == PixelLayout::RGB || layout == PixelLayout::RGBA ||
           layout == PixelLayout::CMYK || layout == PixelLayout::Grey8 ||
           layout == PixelLayout::Grey16 || layout == PixelLayout::FloatGrey;
}

}  // namespace

QString icc_description(const QByteArray& profile) {
    return IccProfile(profile).description();
}

std::shared_ptr<const ColorTransform> icc_transform(const QByteArray& profile, PixelLayout layout,
                                                    VipsBandFormat format) {
    const CacheKey key{profile_hash(profile), layout, format};
    {
        std::lock_guard lock(icc_lock);
        // The lock is dropped before the transform is built, so a slow profile does not block
        // lookups of other keys.
        if (auto it = icc_cache.find(key); it != icc_cache.end()) return it->second;
    }
    std::shared_ptr<const ColorTransform> entry;
    const QString description = icc_description(profile).toLower();
    // A profile whose description mentions sRGB on RGB or RGBA samples gets no transform, and the
    // null entry makes apply_icc return such images unchanged.
    const bool already_srgb = description.contains(QLatin1String("srgb")) &&
                              (layout == PixelLayout::RGB || layout == PixelLayout::RGBA);
    if (!already_srgb) {
        try {
            entry = std::make_shared<const ColorTransform>(profile, layout, format);
        } catch (const std::exception& error) {
            // A constructor failure is logged at debug level and cached as null, like the sRGB
            // case.
            log().debug(
                QStringLiteral("perfil ICC ignorado: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    std::lock_guard lock(icc_lock);
    icc_cache[key] = entry;
    return entry;
}

namespace {

// The layout the colour transform meets: a palette picture reaches it with its entries already
// looked up, as RGB or RGBA.
PixelLayout samples_layout(const CodecImage& image) {
    const PixelLayout layout = image.layout();
    // Any other band count is left as a palette layout, which convertible rejects.
    if (layout != PixelLayout::Palette && layout != PixelLayout::PaletteAlpha) return layout;
    switch (image.image().bands()) {
        case 3:
            return PixelLayout::RGB;
        case 4:
            return PixelLayout::RGBA;
        default:
            return layout;
    }
}

}  // namespace

CodecImage apply_icc(const CodecImage& image) {
    const QByteArray profile = image.icc();
    const PixelLayout layout = samples_layout(image);
    if (profile.isEmpty() || !convertible(layout)) return image;
    const auto transform = icc_transform(profile, layout, image.image().format());
    if (!transform) return image;
    try {
        return transform->apply(image);
    } catch (const std::exception& error) {
        log().debug(
            QStringLiteral("falha ao aplicar ICC: %1").arg(QString::fromUtf8(error.what())));
        return image;
    }
}

}  // namespace orvane::decoders
