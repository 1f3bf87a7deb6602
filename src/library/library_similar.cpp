// Similar photos: one photo's look-alikes and every group of them, over the fingerprints that the
// scan keeps in image_hash.
#include <algorithm>

#include <QHash>
#include <QSet>

#include "library/fingerprint_schema.h"
#include "library/hash_index.h"
#include "library/library.h"
#include "library/perceptual_hash.h"
#include "library/similar_groups.h"

namespace orvane::library {
namespace {

// Fingerprints are stored as SQLite's signed integers.
std::uint64_t hash_of(qint64 stored) {
    return static_cast<std::uint64_t>(stored);
}

// The fingerprint rows that belong to the current version of their image.
constexpr const char* CURRENT =
    "JOIN images i ON i.path=h.path AND i.size=h.size AND i.mtime=h.mtime "
    "WHERE h.hash IS NOT NULL";

// Rows of a filtered query's page: many, for few queries, and few enough to hold at once.
constexpr qint64 FILTER_PAGE = 10000;

// The paths of the rows that `options` keeps; stops early when `cancel` is set.
QSet<QString> paths_kept(const Library& library, QueryOptions options, const CancelFlag& cancel) {
    QSet<QString> paths;
    options.limit = FILTER_PAGE;
    for (options.page = 0; !is_cancelled(cancel); ++options.page) {
        const QueryPage page = library.query(options);
        for (const CatalogueRow& row : page.rows)
            paths.insert(row.value(QStringLiteral("path")).toString());
        if (page.rows.isEmpty() || (options.page + 1) * FILTER_PAGE >= page.total) break;
    }
    return paths;
}

}  // namespace

std::vector<SimilarPhoto> Library::similar_to(const QString& path, int distance,
                                              const CancelFlag& cancel) const {
    std::vector<SimilarPhoto> out;
    if (distance < 0) return out;
    distance = std::min(distance, HashIndex::MAX_DISTANCE);
    Connection db = connect();
    std::uint64_t hash = 0;
    {
        Statement own = db.prepare(QStringLiteral("SELECT h.hash FROM image_hash h %1 AND h.path=?")
                                       .arg(QString::fromLatin1(CURRENT)));
        own.bind(1, canonical(path));
        if (!own.step()) return out;
        hash = hash_of(own.integer(0));
    }
    // Within `distance` of the whole, a fingerprint is within distance / 4 bits of it on at
    // least one part: the rows of those part values are the only candidates. The values are
    // numbers made here, written into the statement as such.
    const int radius = distance / HashIndex::PARTS;
    QHash<QString, int> found;
    std::vector<unsigned> values;
    for (int p = 0; p < HashIndex::PARTS; ++p) {
        if (is_cancelled(cancel)) return out;
        HashIndex::values_near(HashIndex::part_of(hash, p), radius, values);
        QStringList list;
        list.reserve(static_cast<qsizetype>(values.size()));
        for (unsigned v : values) list << QString::number(v);
        Statement candidates =
            db.prepare(QStringLiteral("SELECT h.path,h.hash FROM image_hash h %1 AND h.p%2 IN (%3)")
                           .arg(QString::fromLatin1(CURRENT))
                           .arg(p)
                           .arg(list.join(u',')));
        while (candidates.step()) {
            if (is_cancelled(cancel)) return out;
            const int d = hash_distance(hash, hash_of(candidates.integer(1)));
            if (d <= distance) found.insert(candidates.text(0), d);
        }
    }
    const QString own_path = canonical(path);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (it.key() != own_path) out.push_back({it.key(), it.value()});
    std::sort(out.begin(), out.end(), [](const SimilarPhoto& a, const SimilarPhoto& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.path < b.path;
    });
    return out;
}

SimilarResult Library::similar_groups(int distance, const CancelFlag& cancel,
                                      const DuplicateProgress& progress,
                                      const std::optional<QueryOptions>& within) const {
    SimilarResult result;
    std::optional<QSet<QString>> kept;
    if (within) {
        kept = paths_kept(*this, *within, cancel);
        if (is_cancelled(cancel)) {
            result.cancelled = true;
            return result;
        }
    }
    std::vector<HashEntry> entries;
    {
        Connection db = connect();
        Statement all =
            db.prepare(QStringLiteral("SELECT h.rowid,h.hash,h.path FROM image_hash h %1")
                           .arg(QString::fromLatin1(CURRENT)));
        while (all.step())
            if (!kept || kept->contains(all.text(2)))
                entries.push_back({hash_of(all.integer(1)), all.integer(0)});
    }
    result.compared = static_cast<qint64>(entries.size());
    const HashIndex index(std::move(entries));
    const std::vector<HashPair> pairs = index.pairs(distance, cancel, progress);
    result.cancelled = is_cancelled(cancel);
    const std::vector<SimilarGroup> groups = group_similar(pairs);
    Connection db = connect();
    Statement path_of = db.prepare("SELECT path FROM image_hash WHERE rowid=?");
    for (const SimilarGroup& group : groups) {
        SimilarPhotoGroup named;
        named.closest = group.closest;
        for (std::int64_t id : group.ids) {
            path_of.bind(1, static_cast<qint64>(id));
            if (path_of.step()) named.paths << path_of.text(0);
            path_of.reset();
        }
        named.paths.sort();
        if (named.paths.size() > 1) result.groups.push_back(std::move(named));
    }
    std::stable_sort(result.groups.begin(), result.groups.end(),
                     [](const SimilarPhotoGroup& a, const SimilarPhotoGroup& b) {
                         return a.paths.size() != b.paths.size() ? a.paths.size() > b.paths.size()
                                                                 : a.paths[0] < b.paths[0];
                     });
    return result;
}

}  // namespace orvane::library
