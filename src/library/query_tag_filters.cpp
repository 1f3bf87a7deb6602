#include "library/query_tag_filters.h"

#include <algorithm>

#include "library/keyword_store.h"

namespace orvane::library {
namespace {

// A filter on one column: `condition` holds %1 where the column goes, the walked form with
// a unary plus before it, which keeps SQLite from using the column's index.
Filter column_filter(const QString& column, const QString& condition, const QVariantList& values) {
    Filter filter;
    filter.counted.add(condition.arg(column), values);
    filter.walked.add(condition.arg(u'+' + column), values);
    filter.reads_row = true;
    return filter;
}

// A closed range with either bound open (0); nothing when both are.
void add_range(QList<Filter>& filters, const QString& column, const QVariant& low,
               const QVariant& high, bool has_low, bool has_high) {
    if (has_low && has_high) {
        filters.append(column_filter(column, QStringLiteral("%1 BETWEEN ? AND ?"), {low, high}));
    } else if (has_low) {
        filters.append(column_filter(column, QStringLiteral("%1>=?"), {low}));
    } else if (has_high) {
        filters.append(column_filter(column, QStringLiteral("%1<=?"), {high}));
    }
}

}  // namespace

void add_tag_filters(Connection& db, const QueryOptions& options, qint64 small_share,
                     QList<Filter>& filters) {
    if (options.rejected)
        filters.append(column_filter(QStringLiteral("rating"), "%1<>0 AND %1=-1", {}));
    const int stars = std::clamp(options.min_rating, 0, 5);
    if (stars > 0)
        filters.append(column_filter(QStringLiteral("rating"), "%1<>0 AND %1>=?", {stars}));
    const QStringList keywords = KeywordStore::cleaned(options.keywords);
    if (!keywords.isEmpty()) {
        QVariantList values;
        for (const QString& keyword : keywords) values << keyword;
        const QString places = QStringLiteral("?,").repeated(keywords.size()).chopped(1);
        const QString rows_of_keywords =
            QStringLiteral(
                "FROM image_keywords WHERE keyword IN (SELECT id FROM keywords WHERE "
                "text IN (") +
            places + QStringLiteral("))");
        // The keywords' rows are found through their own index. Alone, they are counted in that
        // index without reading a row of images (a row holds a keyword once; one holding two of
        // them counts once).
        Filter filter;
        filter.counted.add(QStringLiteral("rowid IN (SELECT image ") + rows_of_keywords + u')',
                           values);
        // A short walk: one lookup in the keywords' table per row passed, the row not read.
        filter.walked.add(QStringLiteral("EXISTS (SELECT 1 FROM image_keywords WHERE "
                                         "image=images.rowid AND keyword IN (SELECT id FROM "
                                         "keywords WHERE text IN (") +
                              places + QStringLiteral(")))"),
                          values);
        // A long walk: the set of the keywords' rows, built once, tested row by row.
        filter.walked_far.add(QStringLiteral("+rowid IN (SELECT image ") + rows_of_keywords + u')',
                              values);
        filter.alone_count =
            (keywords.size() == 1 ? QStringLiteral("SELECT count(*) ")
                                  : QStringLiteral("SELECT count(DISTINCT image) ")) +
            rows_of_keywords;
        filter.alone_parameters = values;
        // Many rows: a count beside other filters tests the rows those find instead of looking
        // up each of the keywords' rows.
        const qint64 pairs = single_integer(db,
                                            QStringLiteral("SELECT count(*) FROM (SELECT 1 ") +
                                                rows_of_keywords + QStringLiteral(" LIMIT ?)"),
                                            values + QVariantList{small_share + 1});
        filter.tested_in_counts = pairs > small_share;
        filters.append(filter);
    }
    if (!options.camera.isEmpty())
        filters.append(column_filter(QStringLiteral("camera"), "%1=?", {options.camera}));
    if (!options.lens.isEmpty())
        filters.append(column_filter(QStringLiteral("lens"), "%1=?", {options.lens}));
    add_range(filters, QStringLiteral("iso"), options.iso_min, options.iso_max, options.iso_min > 0,
              options.iso_max > 0);
    add_range(filters, QStringLiteral("focal_length"), options.focal_min, options.focal_max,
              options.focal_min > 0, options.focal_max > 0);
}

QString tag_filters_key(const QueryOptions& options) {
    QStringList keywords = KeywordStore::cleaned(options.keywords);
    for (QString& keyword : keywords) keyword = keyword.toCaseFolded();
    keywords.sort();
    return QStringList{options.rejected ? "1" : "0",
                       QString::number(std::clamp(options.min_rating, 0, 5)),
                       keywords.join(u'\u0001'),
                       options.camera,
                       options.lens,
                       QString::number(std::max(options.iso_min, 0)),
                       QString::number(std::max(options.iso_max, 0)),
                       QString::number(std::max(options.focal_min, 0.0), 'g', 17),
                       QString::number(std::max(options.focal_max, 0.0), 'g', 17)}
        .join(u'\u0001');
}

}  // namespace orvane::library
