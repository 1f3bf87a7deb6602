#include "writers/save_options.h"

#include <algorithm>

namespace orvane::viewer {

namespace {

constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

vips::VImage flatten_on_white(const vips::VImage& image) {
    if (image.bands() == 4)
        return image.flatten(
            vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    if (image.bands() == 3) return image;
    return image.colourspace(VIPS_INTERPRETATION_sRGB)
        .extract_band(0, vips::VImage::option()->set("n", 3));
}

// A transparent side x side square with the image centred on it, shrunk (Lanczos) when larger.
vips::VImage icon_square(const vips::VImage& image, int side) {
    vips::VImage rgba = image.bands() == 4 ? image : image.bandjoin_const({255});
    if (rgba.width() > side || rgba.height() > side) {
        const double scale = std::min(double(side) / rgba.width(), double(side) / rgba.height());
        rgba = rgba.resize(scale, vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        // Rounding may leave one pixel more than the square holds.
        rgba = rgba.crop(0, 0, std::min(rgba.width(), side), std::min(rgba.height(), side));
    }
    const int x = (side - rgba.width()) / 2;
    const int y = (side - rgba.height()) / 2;
    return rgba.embed(x, y, side, side,
                      vips::VImage::option()
                          ->set("extend", VIPS_EXTEND_BACKGROUND)
                          ->set("background", std::vector<double>{0, 0, 0, 0}));
}

}  // namespace

SavePlan save_options(const QString& format, const vips::VImage& image) {
    SavePlan plan{image, {}};
    SaveOptions& o = plan.options;
    // A copy is a new picture of what the canvas shows: no EXIF, and no profile (its pixels are
    // already sRGB).
    o.strip = true;
    if (format == QLatin1String("JPEG")) {
        plan.image = flatten_on_white(image);
        o.quality = 92;
        o.optimize_coding = true;
        o.subsample = false;
    } else if (format == QLatin1String("PDF")) {
        plan.image = flatten_on_white(image);
    } else if (format == QLatin1String("WEBP") || format == QLatin1String("AVIF") ||
               format == QLatin1String("HEIF") || format == QLatin1String("JXL")) {
        o.quality = 90;
    } else if (format == QLatin1String("PNG")) {
        o.optimize_size = true;
    } else if (format == QLatin1String("TIFF")) {
        o.lzw = true;
    } else if (format == QLatin1String("GIF")) {
        // RGBA stays RGBA, anything else becomes RGB; the writer reduces to 256 colours.
        if (image.bands() != 4 && image.bands() != 3) plan.image = flatten_on_white(image);
    } else if (format == QLatin1String("ICO")) {
        const int side = std::min(256, std::max(image.width(), image.height()));
        plan.image = icon_square(image, side);
        for (int size : ICON_SIZES)
            if (size <= side) o.ico_sizes.push_back(size);
        // A tiny image still makes an icon: one entry of its own size.
        if (o.ico_sizes.empty()) o.ico_sizes.push_back(side);
    } else if (format == QLatin1String("TGA")) {
        o.rle = true;
    }
    return plan;
}

}  // namespace orvane::viewer
