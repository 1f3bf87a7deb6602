#pragma once

#include <atomic>

#include <QImage>
#include <QSize>

namespace orvane::viewer {

// The image scaled to exactly `size` (aspect ratio ignored) with smooth, area-averaging
// resampling, in a 32-bit format that paints without conversion. A large reduction first
// averages whole blocks of pixels straight from the image's own layout, so that a photo of tens
// of megapixels is read once and never converted or copied at full size. Safe on any thread.
// Returns a null image when `stop` becomes true before it is done.
QImage smooth_copy(const QImage& image, QSize size, const std::atomic<bool>& stop);

}  // namespace orvane::viewer
