/*
 * Scales an image to an exact size for painting. It does this in up to two stages, then converts
 * the result to a 32-bit paint format. When the layout can be averaged byte by byte and both axes
 * shrink at least twofold, block_average first reduces the image by a whole-number factor, reading
 * each source row once and writing in the source's own format. Qt's smooth scaling then brings
 * that intermediate to the exact size. The caller's stop flag is checked before each output row
 * and between stages, and a null image is returned as soon as it is set.
 */
#include "viewer/canvas/smooth_copy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvane::viewer {

namespace {

// Bytes per pixel of the layouts whose channels may be averaged one by one: opaque or
// premultiplied, 8 bits per channel. 0 for every other layout.
int averaging_bytes(QImage::Format format) {
    switch (format) {
        case QImage::Format_Grayscale8:
            return 1;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            return 3;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGBX8888:
        case QImage::Format_RGBA8888_Premultiplied:
            return 4;
        default:
            return 0;
    }
}

// Every k x k block of image averaged into one pixel (partial blocks at the right and bottom
// edges by the pixels they hold), in the image's own layout. Null when stopped.
QImage block_average(const QImage& image, int k, int bytes, const std::atomic<bool>& stop) {
    const int w = image.width();
    const int h = image.height();
    // Ceiling division keeps the partial blocks at the edges: w = 1000 and k = 3 give out_w = 334,
    // and the last block holds a single column.
    const int out_w = (w + k - 1) / k;
    const int out_h = (h + k - 1) / k;
    QImage out(out_w, out_h, image.format());
    if (out.isNull()) return {};
    // One running sum per channel for each output column of the current output row, reused and
    // zeroed for every band of k source rows.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(out_w) * bytes);
    for (int oy = 0; oy < out_h; ++oy) {
        // Checking once per output row bounds the work done after a stop request to one band of k
        // source rows.
        if (stop.load(std::memory_order_relaxed)) return {};
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = oy * k;
        // The last band is shorter than k when h is not a multiple of k, e.g. h = 1000 and k = 3
        // leave one row in band 333.
        const int rows = std::min(k, h - y0);
        for (int y = y0; y < y0 + rows; ++y) {
            const uchar* line = image.constScanLine(y);
            std::uint32_t* sum = sums.data();
            for (int bx = 0; bx < out_w; ++bx, sum += bytes) {
                const int cols = std::min(k, w - bx * k);
                // Block bx begins at column bx * k, and at most `cols` pixels are read from it, so
                // reading stops at the image width and any padding at the end of a scan line is
                // never touched.
                const uchar* p = line + static_cast<std::size_t>(bx) * k * bytes;
                for (int i = 0; i < cols; ++i, p += bytes) {
                    for (int c = 0; c < bytes; ++c) sum[c] += p[c];
                }
            }
        }
        uchar* dst = out.scanLine(oy);
        for (int bx = 0; bx < out_w; ++bx) {
            // The divisor is the number of pixels actually summed, so edge blocks are averaged
            // over their own area rather than darkened: with w = 1000 and k = 3 the last column's
            // count is rows * 1.
            const std::uint32_t count = static_cast<std::uint32_t>(rows) *
                                        static_cast<std::uint32_t>(std::min(k, w - bx * k));
            for (int c = 0; c < bytes; ++c) {
                const std::size_t at = static_cast<std::size_t>(bx) * bytes + c;
                // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels
                // gives (10 + 2) / 4 = 3.
                dst[at] = static_cast<uchar>((sums[at] + count / 2) / count);
            }
        }
    }
    return out;
}

}  // namespace

QImage smooth_copy(const QImage& image, QSize size, const std::atomic<bool>& stop) {
    // Also keeps the divisions on the next lines from dividing by zero.
    if (image.isNull() || size.isEmpty()) return {};
    QImage source = image;
    const int bytes = averaging_bytes(image.format());
    // The smaller whole-number reduction of the two axes, so the averaged image never falls below
    // the target: 4000x3000 to 900x900 gives min(4, 3) = 3 and an intermediate of 1334x1000.
    const int k = std::min(image.width() / size.width(), image.height() / size.height());
    // A factor of 1 would only copy the image, so averaging starts at 2; layouts that cannot be
    // averaged go straight to the smooth scale at full size.
    if (bytes > 0 && k >= 2) {
        source = block_average(image, k, bytes, stop);
        if (source.isNull()) return {};
    }
    if (stop.load(std::memory_order_relaxed)) return {};
    QImage out = source.size() == size
                     ? source
                     : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage::Format paint_format =
        out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // Converted in place only when needed, so an image already in the paint format is returned as
    // is.
    if (out.format() != paint_format) out.convertTo(paint_format);
    return out;
}

}  // namespace orvane::viewer
