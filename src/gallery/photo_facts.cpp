/*
 * Builds the review facts for groups of photo paths. facts_of puts every group's paths into one
 * list, fetches their catalogue rows with a single rows_of call and indexes them by path. It then
 * walks the groups in order and builds each photo's facts with facts_of_row. That helper copies
 * size, times, folder and capture date from the row, takes the shown dimensions from the image
 * header, and loads the thumbnail through the cache to score its sharpness.
 */
#include "gallery/photo_facts.h"

#include <QDateTime>
#include <QHash>
#include <QImageReader>

#include "gallery/gallery_model.h"
#include "gallery/sharpness.h"
#include "library/library.h"

namespace orvane::gallery {

namespace {

PhotoFacts facts_of_row(const CatalogueRow& row, const ThumbnailCache& cache,
                        const ThumbnailMaker& maker) {
    PhotoFacts facts;
    facts.path = row.value(QStringLiteral("path")).toString();
    facts.folder = row.value(QStringLiteral("folder")).toString();
    facts.bytes = row.value(QStringLiteral("size")).toLongLong();
    facts.mtime_ns = row.value(QStringLiteral("mtime")).toLongLong();
    facts.date = row.value(QStringLiteral("captured")).toString();
    // Without a capture date the file's modification time is used. mtime is in nanoseconds, so
    // dividing by 1,000,000 gives the milliseconds fromMSecsSinceEpoch expects; 5,000,000,000 ns
    // becomes 5,000 ms.
    if (facts.date.isEmpty())
        facts.date = QDateTime::fromMSecsSinceEpoch(facts.mtime_ns / 1000000)
                         .toString(QStringLiteral("yyyy-MM-dd"));
    // The dimensions as the photo is shown: turned by its orientation.
    QImageReader reader(facts.path);
    facts.dimensions = reader.size();
    // An unreadable header gives an invalid size, which is reset to a default QSize that later
    // shows as unknown dimensions.
    if (!facts.dimensions.isValid())
        facts.dimensions = QSize();
    else if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        facts.dimensions.transpose();
    facts.thumbnail = cache.load_or_make(GalleryModel::key_of(row), maker);
    // Sharpness is measured on the thumbnail, not the full file. A null thumbnail leaves sharpness
    // as the struct sets it.
    if (!facts.thumbnail.isNull()) facts.sharpness = laplacian_variance(facts.thumbnail);
    return facts;
}

}  // namespace

QList<QList<PhotoFacts>> facts_of(const library::Library& catalogue,
                                  const QList<QStringList>& groups, const ThumbnailCache& cache,
                                  const ThumbnailMaker& maker) {
    QStringList all;
    for (const QStringList& group : groups) all << group;
    QHash<QString, CatalogueRow> rows;
    // If a path appears in more than one group, insert keeps a single row for it, and each group
    // still finds that row.
    for (const CatalogueRow& row : catalogue.rows_of(all))
        rows.insert(row.value(QStringLiteral("path")).toString(), row);
    QList<QList<PhotoFacts>> out;
    for (const QStringList& group : groups) {
        QList<PhotoFacts> facts;
        for (const QString& path : group) {
            const auto row = rows.constFind(path);
            // Paths without a row are skipped, so a group can come back smaller or even empty. out
            // still holds one list per input group, in the same order.
            if (row != rows.cend()) facts << facts_of_row(*row, cache, maker);
        }
        out << facts;
    }
    return out;
}

}  // namespace orvane::gallery
