#pragma once

#include <QString>
#include <QStringList>

namespace orvane::bench {

// Fills folder with a mixed tour: links to every image under samples (when that folder exists),
// big camera-sized JPEGs, animations (GIF, WebP), a multi-page TIFF and a multi-page PDF.
// kinds: lower-case extensions to keep (every file when empty), to tour one kind at a time.
// Returns the number of files written, or -1 when a file could not be made.
int make_tour_folder(const QString& folder, const QString& samples, const QStringList& kinds = {});

}  // namespace orvane::bench
