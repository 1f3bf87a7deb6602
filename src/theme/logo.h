#pragma once

#include <QIcon>
#include <QImage>

namespace orvane::theme {

// The application logo: one SVG document of 512 x 512 units.
extern const char APP_ICON_SVG[];

// The logo rendered on a transparent square of size x size pixels (premultiplied ARGB32).
// Not cached: every call renders again.
QImage app_icon_image(int size);

// The application icon: the logo at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon app_icon();

}  // namespace orvane::theme
