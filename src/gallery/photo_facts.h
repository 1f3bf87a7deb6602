#pragma once

#include <QList>
#include <QMetaType>
#include <QStringList>

#include "gallery/keep_rule.h"
#include "gallery/thumbnail_cache.h"

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

// Fingerprint bits two photos may differ in and still be offered as similar, unless the user
// moves the threshold.
inline constexpr int DEFAULT_SIMILAR_DISTANCE = 10;

// The facts of each group's photos for the review: the catalogue's row (size, dates, folder),
// the dimensions from the file's header, the card thumbnail through the cache and its sharpness.
// Photos without a catalogue row are left out. Runs on a worker; throws DatabaseError.
QList<QList<PhotoFacts>> facts_of(const library::Library& catalogue,
                                  const QList<QStringList>& groups, const ThumbnailCache& cache,
                                  const ThumbnailMaker& maker);

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::PhotoFacts)
