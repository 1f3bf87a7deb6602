#pragma once

#include <vector>

#include <vips/vips8>

#include <QImage>
#include <QString>

#include "decoders/codec/own_formats.h"

namespace orvane::testing {

// The samples of one pixel of a libvips image, rounded to integers (floats stay as they are).
inline std::vector<double> pixel(const vips::VImage& image, int x, int y) {
    return const_cast<vips::VImage&>(image).getpoint(x, y);
}

// One pixel of a display image as (r, g, b, a).
inline std::vector<int> rgba(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return {c.red(), c.green(), c.blue(), c.alpha()};
}

// The extension of a fixture name, as the codec layer is given it.
inline QString ext_of_name(const QString& name) {
    return name.section(QLatin1Char('.'), -1).toLower();
}

}  // namespace orvane::testing
