#pragma once

class QImage;

namespace orvane::gallery {

// How sharp a picture looks: the variance of the 4-neighbour Laplacian of its grey values
// (0 to 255). A blurred copy of a picture scores lower than the picture itself at the same size.
// Negative for a picture smaller than 3 x 3. Safe on any thread.
double laplacian_variance(const QImage& image);

}  // namespace orvane::gallery
