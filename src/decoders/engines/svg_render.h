#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace orvane::decoders {

// The smallest longer side at which a drawing is rendered for viewing.
inline constexpr int SVG_MIN_SIDE = 2048;
// The largest longer side of any rendered drawing.
inline constexpr int SVG_MAX_SIDE = 8192;
// The size assumed for a drawing that declares none.
inline constexpr int SVG_DEFAULT_SIDE = 1024;

struct RenderedSvg {
    QImage image;         // Format_ARGB32_Premultiplied, transparent background
    QSize declared_size;  // the drawing's own size, or 1024 x 1024 when it declares none
};

// Renders a drawing (SVG or gzip-compressed SVG) so that its longer side becomes min_side; without
// allow_downscale a larger drawing keeps its own size. Never above SVG_MAX_SIDE. Throws LoadError
// "SVG inválido" for anything that is not a valid drawing.
RenderedSvg render_svg(const QString& path, int min_side = SVG_MIN_SIDE,
                       bool allow_downscale = false);

// The rendering size for a declared size: the scale rules of render_svg alone.
QSize svg_render_size(QSize declared, int min_side, bool allow_downscale);

}  // namespace orvane::decoders
