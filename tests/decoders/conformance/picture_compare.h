#pragma once

#include <QImage>

namespace orvane::testing {

// How far a decoded picture is from its reference, both taken as premultiplied RGBA.
struct Difference {
    int max = 0;      // largest difference of any channel
    double psnr = 0;  // dB over RGB, and alpha when either picture is not opaque; inf if equal
};

// Premultiplied 8-bit RGBA of any picture, box-reduced by `scale` (boxes at the right and bottom
// edges average the pixels they hold, so the size is rounded up).
QImage premultiplied_reduced(const QImage& image, int scale);

// Compares two premultiplied RGBA pictures of the same size.
Difference difference(const QImage& ours, const QImage& reference);

}  // namespace orvane::testing
