/*
 * Crops or resizes an image file in place. A crop first tries the lossless JPEG route:
 * jpeg_crop_plan maps the view rectangle onto the stored data, and when the rectangle starts on
 * the block grid, crop_jpeg_losslessly rewrites the compressed data. Otherwise, and for every
 * resize, a PixelEdit is handed to save_in_place, which decodes, edits and encodes the file again.
 * save_resized uses resample for the pixels and a shrink factor for a faster decode.
 */
#include "writers/in_place_edit.h"

#include <algorithm>

#include "writers/crop_geometry.h"
#include "writers/atomic_replace.h"
#include "writers/in_place_file.h"
#include "writers/jpeg_crop.h"
#include "writers/jpeg_turn.h"

namespace orvane::viewer {

using vips::VImage;

namespace {

// The file takes the view's turn (and loses its EXIF orientation) unless the orientation still
// shows the stored data as the view does.
bool view_turned(const JpegCropPlan& plan) {
    // False only when no transform is applied and the kept EXIF orientation is what turns the
    // stored picture in the view.
    return plan.transform != Turn::None || plan.shown_as == Turn::None;
}

}  // namespace

SaveRoute save_cropped(const QString& link_or_file, const QRect& rect, int rotation, bool flip_h,
                       bool flip_v, bool allow_lossless) {
    // An empty rectangle is rejected before the file is read.
    if (rect.isEmpty()) throw SaveError(QStringLiteral("o recorte está vazio"));
    const QString path = real_file(link_or_file);
    const QByteArray bytes = read_file(path);
    if (allow_lossless && is_single_jpeg(bytes)) {
        const JpegGeometry geometry = jpeg_geometry(bytes);
        const JpegCropPlan plan = jpeg_crop_plan(rect, geometry.size, geometry.mcu,
                                                 jpeg_orientation(bytes), rotation, flip_h, flip_v);
        // The lossless route needs a known block size and a crop that starts on the grid. If
        // crop_jpeg_losslessly returns nothing, the crop falls through to the decode and encode
        // below.
        if (!geometry.mcu.isEmpty() && on_grid(plan.rect, plan.cell))
            if (const auto cropped =
                    crop_jpeg_losslessly(bytes, plan.transform, plan.rect, view_turned(plan))) {
                write_bytes_atomically(path, *cropped);
                return SaveRoute::Lossless;
            }
    }
    const PixelEdit crop{[&](const VImage& image) {
        // The rectangle is clipped to the decoded image; a crop wholly outside it fails.
        const QRect area = rect.intersected(QRect(0, 0, image.width(), image.height()));
        if (area.isEmpty()) throw SaveError(QStringLiteral("o recorte fica fora da imagem"));
        return image.extract_area(area.x(), area.y(), area.width(), area.height());
    }};
    return save_in_place(path, rotation, flip_h, flip_v, crop, false);
}

void save_resized(const QString& link_or_file, QSize size, int rotation, bool flip_h, bool flip_v) {
    if (size.isEmpty()) throw SaveError(QStringLiteral("tamanho inválido"));
    const QString path = real_file(link_or_file);
    const QByteArray bytes = read_file(path);
    // Read reduced by a whole factor that still leaves more pixels than asked for, as libvips'
    // thumbnail does, then resampled the rest of the way.
    const JpegGeometry geometry = jpeg_geometry(bytes);
    // For example, with a longest side of 4000 and a target of 450: since 4000 ≥ 8·450, the shrink
    // is 8. With a target of 600, 8·600 is too much but 4·600 fits, so the shrink is 4. A file
    // that is not a JPEG has an empty size here and keeps 1.
    int shrink = 1;
    if (!geometry.size.isEmpty()) {
        const int from = std::max(geometry.size.width(), geometry.size.height());
        const int to = std::max(size.width(), size.height());
        for (int scale : {8, 4, 2})
            if (from >= scale * to) {
                shrink = scale;
                break;
            }
    }
    const PixelEdit resize{[&](const VImage& image) { return resample(image, size); }, shrink};
    save_in_place(path, rotation, flip_h, flip_v, resize, false);
}

VImage resample(const VImage& image, QSize size) {
    if (size.isEmpty() || image.width() <= 0 || image.height() <= 0)
        throw SaveError(QStringLiteral("tamanho inválido"));
    const bool alpha = image.has_alpha();
    // Premultiplying keeps the colour of transparent pixels from spreading into their neighbours
    // during the Lanczos filter. The cast afterwards gives back the input's sample format.
    VImage in = alpha ? image.premultiply() : image;
    // The two scales are set separately, so the result may have a different aspect ratio from the
    // input.
    const double h_scale = double(size.width()) / image.width();
    const double v_scale = double(size.height()) / image.height();
    VImage out = in.resize(
        h_scale, VImage::option()->set("vscale", v_scale)->set("kernel", VIPS_KERNEL_LANCZOS3));
    // Rounding may leave a pixel more or less on a side.
    if (out.width() != size.width() || out.height() != size.height())
        out = out.embed(0, 0, size.width(), size.height(),
                        VImage::option()->set("extend", VIPS_EXTEND_COPY));
    if (alpha) out = out.unpremultiply().cast(image.format());
    return out;
}

}  // namespace orvane::viewer
