#pragma once

#include <QString>

namespace orvane::bench {

// Fills folder with a mixed tour: links to every image under samples (when that folder exists),
// big camera-sized JPEGs, animations (GIF, WebP), a multi-page TIFF and a multi-page PDF.
// Returns the number of files written, or -1 when a file could not be made.
int make_tour_folder(const QString& folder, const QString& samples);

}  // namespace orvane::bench
