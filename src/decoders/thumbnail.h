#pragma once

#include <QImage>
#include <QString>

namespace orvane::decoders {

// A small image of the file that fits in a square of `size` pixels, by the cheapest route for its
// format (a RAW file's embedded JPEG, reduced-scale JPEG decoding, drawings and pages rendered at
// the small size), else through decode(). Never colour-managed. A null image when the file cannot
// be read. Never throws; safe on any number of threads.
QImage thumbnail(const QString& path, int size);

// The JPEG scale denominator (1, 2, 4 or 8) used to decode a width x height JPEG for a thumbnail
// of `size`: the largest that keeps both decoded sides at least twice the thumbnail's own sides
// (so a 6000 x 4000 photo for a 256 x 171 thumbnail decodes at 1/8, 750 x 500).
int jpeg_shrink_factor(int width, int height, int size);

}  // namespace orvane::decoders
