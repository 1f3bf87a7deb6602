/*
 * Renders an SVG or gzip-compressed SVG file into a transparent premultiplied QImage.
 * svg_render_size holds the scaling rules on their own. render_svg loads the drawing, settles its
 * declared size and paints it at the size those rules give.
 */
#include "decoders/engines/svg_render.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "decoders/load_error.h"

namespace orvane::decoders {

QSize svg_render_size(QSize declared, int min_side, bool allow_downscale) {
    if (declared.isEmpty()) declared = QSize(SVG_DEFAULT_SIDE, SVG_DEFAULT_SIDE);
    const double longer = std::max(declared.width(), declared.height());
    // With 300 x 200 declared and min_side 2048, the scale is 2048 / 300, about 6.83, giving 2048
    // x 1365.
    double scale = static_cast<double>(min_side) / longer;
    if (!allow_downscale) scale = std::max(1.0, scale);
    // The cap is applied last, so it overrides both other rules: 10000 x 5000 becomes 8192 x 4096
    // even without allow_downscale.
    scale = std::min(scale, SVG_MAX_SIDE / longer);
    const auto side = [scale](int length) {
        // nearbyint rounds halves to even in the default rounding mode
        return std::max(1, static_cast<int>(std::nearbyint(length * scale)));
    };
    return {side(declared.width()), side(declared.height())};
}

RenderedSvg render_svg(const QString& path, int min_side, bool allow_downscale) {
    const QString invalid = QStringLiteral("SVG inválido");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw LoadError(invalid);
    // Loading from bytes lets the renderer recognise gzip-compressed drawings by content.
    QSvgRenderer renderer;
    if (!renderer.load(file.readAll()) || !renderer.isValid()) throw LoadError(invalid);

    RenderedSvg result;
    result.declared_size = renderer.defaultSize();
    if (result.declared_size.isEmpty())
        result.declared_size = QSize(SVG_DEFAULT_SIDE, SVG_DEFAULT_SIDE);
    const QSize size = svg_render_size(result.declared_size, min_side, allow_downscale);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw LoadError(QStringLiteral("memória insuficiente para o SVG"));
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    result.image = std::move(image);
    return result;
}

}  // namespace orvane::decoders
