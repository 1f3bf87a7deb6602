#pragma once

#include <array>
#include <cstdint>

#include <QImage>

namespace orvane::viewer {

// Counts of the 256 levels of red, green, blue and luminance (Rec. 709 weights on the stored
// values) over an image or an even sample of its pixels.
struct Histogram {
    using Bins = std::array<std::uint32_t, 256>;
    Bins red{}, green{}, blue{}, luma{};
    std::uint64_t pixels = 0;  // pixels counted
    // The largest share of pixels that any channel has at level 0 (shadows) or 255 (highlights).
    double shadow_clip() const;
    double highlight_clip() const;
};

// The histogram of image, reading at most about max_samples pixels spread evenly over it (every
// pixel when it has fewer). Transparent pixels are not counted.
Histogram compute_histogram(const QImage& image, qint64 max_samples = 2'000'000);

}  // namespace orvane::viewer
