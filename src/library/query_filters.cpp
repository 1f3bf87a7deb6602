#include "library/query_filters.h"

#include <algorithm>

#include "library/path_forms.h"

namespace orvane::library {

void bind_all(Statement& statement, const QVariantList& parameters, int first) {
    int index = first;
    for (const QVariant& value : parameters) statement.bind(index++, value);
}

qint64 single_integer(Connection& db, const QString& sql, const QVariantList& parameters) {
    Statement statement = db.prepare(sql);
    bind_all(statement, parameters);
    return statement.step() ? statement.integer(0) : 0;
}

FolderRanges folder_ranges(const QString& folder) {
    const Subtree subtree = subtree_of(canonical(folder));
    QString above = subtree.prefix;
    above.back() = QChar(above.back().unicode() + 1);
    return {subtree.root, subtree.prefix, above};
}

namespace {

// The rows of a subtree, counted from whichever side of the catalogue is smaller: a source root
// holds most rows, and counting those outside it is then cheaper than counting those inside.
// Each probe stops after `limit` rows, so a count walks a few times the smaller side's rows.
qint64 count_subtree(Connection& db, const FolderRanges& ranges, qint64 small_share) {
    auto count_up_to = [&](const char* condition, const QVariantList& values, qint64 limit) {
        QVariantList parameters = values;
        parameters << limit;
        return single_integer(
            db,
            QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM images WHERE %1 LIMIT ?)")
                .arg(QString::fromUtf8(condition)),
            parameters);
    };
    // Both sides are probed with a growing limit until one of them ends below it.
    qint64 inside = 0;
    for (qint64 limit = small_share + 1;; limit *= 4) {
        inside = count_up_to("folder>=? AND folder<?", {ranges.prefix, ranges.above}, limit);
        if (inside < limit) break;
        const qint64 below = count_up_to("folder<?", {ranges.prefix}, limit);
        const qint64 above = count_up_to("folder>=?", {ranges.above}, limit);
        if (below < limit && above < limit) {
            inside =
                single_integer(db, QStringLiteral("SELECT count(*) FROM images")) - below - above;
            break;
        }
    }
    // The folder itself sorts before its prefix, except the file system's root, which is it.
    if (ranges.root < ranges.prefix) {
        inside += single_integer(db, QStringLiteral("SELECT count(*) FROM images WHERE folder=?"),
                                 {ranges.root});
    }
    return inside;
}

}  // namespace

// The count of the rows that all filters keep.
qint64 count_matching(Connection& db, const QList<Filter>& filters, qint64 small_share) {
    if (filters.isEmpty()) {
        // Without conditions SQLite counts the entries of an index directly.
        return single_integer(db, QStringLiteral("SELECT count(*) FROM images"));
    }
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters[i].kind != Filter::Kind::NoPosition) continue;
        // Rows without a position are all rows but those with one, which a small partial
        // index holds.
        QList<Filter> rest = filters;
        rest.removeAt(i);
        QList<Filter> with_position = rest;
        Filter position;
        position.counted.add(QStringLiteral("latitude IS NOT NULL AND longitude IS NOT NULL"), {});
        with_position.append(position);
        return count_matching(db, rest, small_share) -
               count_matching(db, with_position, small_share);
    }
    for (const Filter& filter : filters) {
        // A text that no row holds leaves nothing for the other filters.
        if (filter.kind == Filter::Kind::Text && filter.hits_known && filter.hits == 0) return 0;
    }
    if (filters.size() == 1 && filters[0].kind == Filter::Kind::Text && filters[0].hits_known) {
        // The text alone: its matches are counted already, one per row.
        return filters[0].hits;
    }
    if (filters.size() == 1 && !filters[0].alone_count.isEmpty())
        return single_integer(db, filters[0].alone_count, filters[0].alone_parameters);
    if (filters.size() == 1 && filters[0].kind == Filter::Kind::Folder)
        return count_subtree(db, filters[0].ranges, small_share);
    // A text tested row by row beside a filter whose index holds the path: the rows that the
    // index finds are tested on the path there, without reading them, and only those that pass
    // are read, in the table's order rather than the index's, for the test of name and folder.
    const auto text = std::find_if(filters.begin(), filters.end(), [](const Filter& filter) {
        return filter.kind == Filter::Kind::Text && filter.phrase.isEmpty() &&
               !filter.on_path.empty();
    });
    const bool path_indexed = std::any_of(filters.begin(), filters.end(),
                                          [](const Filter& filter) { return filter.path_indexed; });
    if (text != filters.end() && path_indexed) {
        Where on_index;
        Where on_rows;
        for (const Filter& filter : filters) {
            if (&filter == &*text) {
                on_index.add(filter.on_path);
                on_rows.add(filter.on_row);
            } else {
                (filter.path_indexed ? on_index : on_rows).add(filter.counted);
            }
        }
        return single_integer(db,
                              QStringLiteral("SELECT count(*) FROM images WHERE rowid IN (SELECT "
                                             "rowid FROM images WHERE %1) AND %2")
                                  .arg(on_index.text(), on_rows.text()),
                              on_index.parameters + on_rows.parameters);
    }
    Where where;
    for (const Filter& filter : filters)
        where.add(filter.tested_in_counts ? filter.walked : filter.counted);
    return single_integer(db, QStringLiteral("SELECT count(*) FROM images WHERE ") + where.text(),
                          where.parameters);
}

}  // namespace orvane::library
