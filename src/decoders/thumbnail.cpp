#include "decoders/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QFile>

#include "base/regular_file.h"

#include "decoders/codec/codec_image.h"
#include "decoders/decode.h"
#include "decoders/engines/pdf_engine.h"
#include "decoders/engines/raw_request.h"
#include "decoders/engines/svg_render.h"
#include "decoders/format_registry.h"
#include "decoders/load_error.h"
#include "decoders/prepare.h"
#include "decoders/psd/psd_composite_reader.h"

namespace orvane::decoders {
namespace {

bool in(const ExtSet& set, const QString& ext) {
    return set.find(ext) != set.end();
}

// Formats that need more than the codec library's first frame: they go through decode().
bool is_simple(const QString& ext) {
    for (const ExtSet* set : {&PDF_EXTS, &EXR_EXTS, &RGBE_EXTS, &JXR_EXTS, &JLS_EXTS, &PSB_EXTS,
                              &ZIPPED_EXTS, &RAW_EXTS}) {
        if (in(*set, ext)) return false;
    }
    return true;
}

// Fits in a square of `side`, never enlarging, with a bicubic filter.
vips::VImage shrink_bicubic(const vips::VImage& image, int side) {
    const int width = image.width();
    const int height = image.height();
    if (width <= side && height <= side) return image;
    const double scale = static_cast<double>(side) / std::max(width, height);
    return image.resize(scale, vips::VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
}

// The nickname ("jpegload") of the loader libvips picks for a file by its content, or empty.
QString vips_loader(const QByteArray& name) {
    const char* type_name = vips_foreign_find_load(name.constData());
    if (!type_name) {
        vips_error_clear();
        return {};
    }
    // find_load answers with the class name ("VipsForeignLoadJpegFile").
    const char* nickname = vips_nickname_find(g_type_from_name(type_name));
    return nickname ? QString::fromLatin1(nickname) : QString();
}

// RAW: the camera's embedded JPEG, decoded at reduced scale. No result for a bitmap preview.
std::optional<QImage> raw_route(const QString& path, int size) {
    RawPreview preview = read_raw_preview(path);
    if (preview.jpeg.isEmpty()) return std::nullopt;
    const int flip = preview.sensor.flip;
    const QByteArray jpeg = std::move(preview.jpeg);
    // The buffer outlives every image made from it: all of them are gone when this returns.
    const vips::VImage header = vips::VImage::new_from_buffer(jpeg.constData(), jpeg.size(), "");
    const int shrink = jpeg_shrink_factor(header.width(), header.height(), size);
    vips::VImage image = vips::VImage::new_from_buffer(
        jpeg.constData(), jpeg.size(), "", vips::VImage::option()->set("shrink", shrink));
    image = shrink_bicubic(image, size);
    CodecImage codec = CodecImage::from_vips(image);
    const int orientation = codec.orientation();
    if (orientation != 0 && orientation != 1)
        codec = apply_orientation(codec);
    else
        codec = codec.with_image(turn_by_flip(codec.image(), flip));
    return raster_to_qimage(codec);
}

std::optional<QImage> svg_route(const QString& path, int size) {
    const QImage image = render_svg(path, size, true).image;
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A JPEG decoded with DCT scaling, a WebP decoded at reduced scale, a HEIF file's embedded
// thumbnail when it is large enough; else the codec library's first frame at full size.
CodecImage open_reduced(const QString& path, const QString& ext, int size) {
    const QByteArray name = QFile::encodeName(path);
    const QString loader = vips_loader(name);
    if (loader == QLatin1String("jpegload")) {
        const vips::VImage header = vips::VImage::new_from_file(name.constData());
        const int shrink = jpeg_shrink_factor(header.width(), header.height(), size);
        return CodecImage::from_vips(vips::VImage::jpegload(
            name.constData(), vips::VImage::option()->set("shrink", shrink)));
    }
    if (loader == QLatin1String("webpload")) {
        const vips::VImage header = vips::VImage::new_from_file(name.constData());
        const int target = 2 * size;
        const double scale = std::min(1.0, std::max(static_cast<double>(target) / header.width(),
                                                    static_cast<double>(target) / header.height()));
        return CodecImage::from_vips(
            vips::VImage::webpload(name.constData(), vips::VImage::option()->set("scale", scale)),
            QStringLiteral("WEBP"));
    }
    if (loader == QLatin1String("heifload")) {
        // The file's own small picture, when it is at least as large as the thumbnail.
        vips::VImage small = vips::VImage::heifload(name.constData(),
                                                    vips::VImage::option()->set("thumbnail", true));
        if (std::max(small.width(), small.height()) >= size) return CodecImage::from_vips(small);
    }
    return CodecImage::open(path, ext, true);
}

// An animation's first frame stays as stored, like the frames the viewer plays.
std::optional<QImage> raster_route(const QString& path, const QString& ext, int size) {
    const CodecImage opened = open_reduced(path, ext, size);
    const CodecImage image = shrink_to_side(opened, size);
    return raster_to_qimage(plays_as_animation(opened, ext) ? image : apply_orientation(image));
}

DecodeOptions thumbnail_options(int size) {
    DecodeOptions options;
    options.apply_icc = false;
    options.first_frame = true;
    options.max_side = size;
    return options;
}

// Photoshop documents (by content, whatever the extension): the composite reader honours the
// thumbnail's side itself, and like every fast route the result is never enlarged.
std::optional<QImage> photoshop_route(const QString& path, int size) {
    const Decoded record = decode(path, thumbnail_options(size));
    if (!record.ok()) return std::nullopt;
    return record.frames.first();
}

std::optional<QImage> fast_route(const QString& path, const QString& ext, int size) {
    if (in(RAW_EXTS, ext)) return raw_route(path, size);
    if (in(SVG_EXTS, ext)) return svg_route(path, size);
    if (in(PDF_EXTS, ext)) return pdf_render(path, 0, size).image;
    if (is_photoshop_file(path)) return photoshop_route(path, size);
    if (is_simple(ext)) return raster_route(path, ext, size);
    return std::nullopt;
}

QImage fallback(const QString& path, int size) {
    const Decoded record = decode(path, thumbnail_options(size));
    if (!record.ok()) return {};
    return record.frames.first().scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int jpeg_shrink_factor(int width, int height, int size) {
    if (width <= 0 || height <= 0 || size <= 0) return 1;
    // The thumbnail's own size: the image fitted in the square, never enlarged.
    const double scale = std::min(1.0, static_cast<double>(size) / std::max(width, height));
    const long fitted_width = std::max(1L, std::lround(width * scale));
    const long fitted_height = std::max(1L, std::lround(height * scale));
    for (int factor : {8, 4, 2}) {
        if (width / factor >= 2 * fitted_width && height / factor >= 2 * fitted_height)
            return factor;
    }
    return 1;
}

QImage thumbnail(const QString& path, int size) {
    if (size <= 0 || !app::is_regular_file(path)) return {};
    try {
        initialize_codec_library();
        const QString ext = ext_of(path);
        std::optional<QImage> image = fast_route(path, ext, size);
        if (image && !image->isNull()) return *image;
    } catch (...) {
        // Any failure of a fast route leaves the file to the general decoder.
    }
    try {
        return fallback(path, size);
    } catch (...) {
        return {};
    }
}

}  // namespace orvane::decoders
