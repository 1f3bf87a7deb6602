#include "picture_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace orvane::testing {

QImage premultiplied_reduced(const QImage& image, int scale) {
    // Qt's premultiplied format rounds as c * a / 255, as the reference tools do.
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (scale <= 1) return source;
    const int width = (source.width() + scale - 1) / scale;
    const int height = (source.height() + scale - 1) / scale;
    QImage out(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int oy = 0; oy < height; ++oy) {
        uchar* target = out.scanLine(oy);
        const int y0 = oy * scale;
        const int y1 = std::min(source.height(), y0 + scale);
        for (int ox = 0; ox < width; ++ox) {
            const int x0 = ox * scale;
            const int x1 = std::min(source.width(), x0 + scale);
            long sums[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uchar* line = source.constScanLine(y);
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) sums[c] += line[x * 4 + c];
            }
            const long count = static_cast<long>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 4; ++c)
                target[ox * 4 + c] = static_cast<uchar>((sums[c] + count / 2) / count);
        }
    }
    return out;
}

Difference difference(const QImage& ours, const QImage& reference) {
    const QImage a = ours.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Difference result;
    bool translucent = false;
    double colour_error = 0;
    double alpha_error = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* la = a.constScanLine(y);
        const uchar* lb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(la[x * 4 + c] - lb[x * 4 + c]);
                result.max = std::max(result.max, d);
                (c == 3 ? alpha_error : colour_error) += static_cast<double>(d) * d;
            }
            translucent = translucent || la[x * 4 + 3] != 255 || lb[x * 4 + 3] != 255;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    const double samples = pixels * (translucent ? 4 : 3);
    const double mse = (colour_error + (translucent ? alpha_error : 0)) / samples;
    result.psnr =
        mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
    return result;
}

}  // namespace orvane::testing
