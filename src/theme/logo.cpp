/*
 * Holds the logo as an inline SVG document and rasterises it: app_icon_image draws the document
 * onto a transparent square image of any pixel size, and app_icon calls it once per size to gather
 * seven pixmaps into one QIcon. Nothing keeps a raster, so each one is drawn afresh from the text.
 */
#include "theme/logo.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace orvane::theme {

// clang-format off
const char APP_ICON_SVG[] =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512" fill="none">)svg"
    R"svg(<defs><linearGradient id="logo" x1="96" y1="120" x2="416" y2="392" gradientUnits="userSpaceOnUse">)svg"
    R"svg(<stop offset="0" stop-color="#2BD9FE"/><stop offset="1" stop-color="#8B5CF6"/></linearGradient></defs>)svg"
    R"svg(<rect x="0" y="0" width="512" height="512" rx="96" fill="#08111F"/>)svg"
    R"svg(<rect x="52" y="52" width="408" height="408" rx="76" fill="#0F1D33" stroke="url(#logo)" stroke-width="8"/>)svg"
    R"svg(<rect x="104" y="128" width="304" height="256" rx="28" fill="#13294A" stroke="#E0F2FE" stroke-width="14"/>)svg"
    R"svg(<circle cx="186" cy="206" r="30" fill="#2BD9FE"/>)svg"
    R"svg(<path d="M118 364L210 268A14 14 0 0 1 230 268L276 316L334 246A14 14 0 0 1 355 246L408 308L408 358)svg"
    R"svg(A12 12 0 0 1 396 370L124 370Z" fill="url(#logo)"/>)svg"
    R"svg(<path d="M118 364L210 268A14 14 0 0 1 230 268L276 316L334 246A14 14 0 0 1 355 246L412 312" )svg"
    R"svg(stroke="#E0F2FE" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>)svg"
    R"svg(</svg>)svg";
// clang-format on

QImage app_icon_image(int size) {
    // A size of zero or below becomes one pixel, so the image is never null.
    size = qMax(1, size);
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // The renderer scales the 512-unit view box to the target rectangle, so one document serves
    // every size.
    QSvgRenderer renderer{QByteArray(APP_ICON_SVG)};
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&p, QRectF(0, 0, size, size));
    return img;
}

QIcon app_icon() {
    QIcon result;
    // Each size is added under Normal mode only; QIcon derives the other modes from these pixmaps
    // itself.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        result.addPixmap(QPixmap::fromImage(app_icon_image(size)), QIcon::Normal);
    }
    return result;
}

}  // namespace orvane::theme
