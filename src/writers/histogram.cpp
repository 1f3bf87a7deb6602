/*
 * Counts the 256 levels of each colour channel, and a weighted luminance, over a grid of pixels
 * taken every step pixels across and down. The two clip shares are read afterwards from the level
 * 0 and level 255 bins.
 */
#include "writers/histogram.h"

#include <algorithm>
#include <cmath>

namespace orvane::viewer {

namespace {

// The largest count among red, green and blue at level, divided by the pixels counted; luminance
// is left out. An empty histogram gives 0 instead of a division by zero.
double end_share(const Histogram& h, int level) {
    if (h.pixels == 0) return 0;
    const auto i = std::size_t(level);
    return double(std::max({h.red[i], h.green[i], h.blue[i]})) / double(h.pixels);
}

}  // namespace

double Histogram::shadow_clip() const {
    return end_share(*this, 0);
}

double Histogram::highlight_clip() const {
    return end_share(*this, 255);
}

Histogram compute_histogram(const QImage& source, qint64 max_samples) {
    Histogram h;
    if (source.isNull()) return h;
    // 32-bit pixels in one known layout; the display images already are, so this rarely copies.
    const QImage image = source.format() == QImage::Format_RGB32 ||
                                 source.format() == QImage::Format_ARGB32 ||
                                 source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = image.hasAlphaChannel();
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    // Computed in 64 bits so that the pixel count of a very large image cannot overflow.
    const qint64 total = qint64(image.width()) * image.height();
    // The same step across and down keeps the sample even over the picture.
    const int step =
        total <= max_samples
            ? 1
            : int(std::ceil(std::sqrt(double(total) / double(std::max<qint64>(1, max_samples)))));
    // For example, 4000×3000 is 12 million pixels; with 2 million allowed, sqrt(6) ≈ 2.45 rounds
    // up to a step of 3, which reads 1334×1000 pixels.
    for (int y = 0; y < image.height(); y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += step) {
            QRgb c = line[x];
            if (alpha) {
                // Fully transparent pixels are skipped. Premultiplied ones are unpremultiplied, so
                // partly transparent pixels count at their own colour.
                if (qAlpha(c) == 0) continue;
                if (premultiplied) c = qUnpremultiply(c);
            }
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            ++h.red[std::size_t(r)];
            ++h.green[std::size_t(g)];
            ++h.blue[std::size_t(b)];
            // The weights add up to 256, so adding 128 and shifting by 8 rounds to the nearest
            // level and white stays at 255: (256·255+128)>>8 = 255.
            ++h.luma[std::size_t((54 * r + 183 * g + 19 * b + 128) >> 8)];
            ++h.pixels;
        }
    }
    return h;
}

}  // namespace orvane::viewer
