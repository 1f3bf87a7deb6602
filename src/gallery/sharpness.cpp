/*
 * Scores sharpness as the variance of the 4-neighbour Laplacian over the interior pixels of a
 * greyscale copy, computed in one pass with a running sum and a running sum of squares.
 */
#include "gallery/sharpness.h"

#include <QImage>

namespace orvane::gallery {

double laplacian_variance(const QImage& image) {
    // At least 3 × 3 pixels are needed so that count is not zero.
    if (image.width() < 3 || image.height() < 3) return -1;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    double sum = 0;
    double squares = 0;
    for (int y = 1; y < h - 1; ++y) {
        const uchar* above = grey.constScanLine(y - 1);
        const uchar* line = grey.constScanLine(y);
        const uchar* below = grey.constScanLine(y + 1);
        for (int x = 1; x < w - 1; ++x) {
            const double value =
                double(above[x]) + below[x] + line[x - 1] + line[x + 1] - 4.0 * line[x];
            sum += value;
            squares += value * value;
        }
    }
    // Only interior pixels count: a 5 × 4 picture gives 3 × 2 = 6 values. The variance is the mean
    // of squares minus the squared mean.
    const double count = double(w - 2) * (h - 2);
    const double mean = sum / count;
    return squares / count - mean * mean;
}

}  // namespace orvane::gallery
