// Library::query: one page of the filtered, ordered catalogue.
#include <algorithm>
#include <functional>
#include <limits>

#include <QDate>
#include <QRegularExpression>
#include <QVariantList>

#include "library/file_system.h"
#include "library/library.h"
#include "library/library_error.h"
#include "library/page_marks.h"
#include "library/page_order.h"
#include "library/query_filters.h"
#include "library/query_tag_filters.h"
#include "library/schema.h"
#include "library/sha256.h"
#include "library/short_texts.h"

namespace orvane::library {
namespace {

const char* const MODIFIED_DATE = "date(mtime/1000000000,'unixepoch','localtime')";

// A bound written as %Y-%m-%d as the usual time parsers read it (the capture dates are read the
// same way): a four-digit year, a month and a day of one or two digits (the day may also be a
// space and a digit), a real date. `padded` tells whether it is written YYYY-MM-DD, the one form
// whose text order is the order of the dates.
QDate checked_date(const QString& bound, bool& padded) {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-(1[0-2]|0[1-9]|[1-9])-(3[01]|[12][0-9]|0[1-9]|[1-9]| [1-9])$"));
    static const QRegularExpression zero_padded(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QRegularExpressionMatch match = pattern.match(bound);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).trimmed().toInt());
        padded = zero_padded.match(bound).hasMatch();
        if (date.isValid()) return date;
    }
    throw DateParseError(
        QStringLiteral("Data inválida: '%1' não segue o formato AAAA-MM-DD").arg(bound));
}

// Nanoseconds since the epoch of UTC midnight `days` days after the day of `date`, clamped to
// what the column can hold.
qint64 utc_midnight_ns(const QDate& date, qint64 days) {
    const qint64 day = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay() + days;
    constexpr qint64 NS_PER_DAY = 86400LL * 1000000000LL;
    constexpr qint64 LIMIT = std::numeric_limits<qint64>::max() / NS_PER_DAY;
    if (day >= LIMIT) return std::numeric_limits<qint64>::max();
    if (day <= -LIMIT) return std::numeric_limits<qint64>::min();
    return day * NS_PER_DAY;
}

// A filter's text match may drive a count from the trigram index only while it keeps at most
// this share of the rows (1/32); past it the other filters' indexes find fewer rows to test.
constexpr qint64 SMALL_SHARE_DIVISOR = 32;
// A range of one of the two dates keeping at most this share of the rows (1/8) is paged in the
// order of the other date through the capture index that holds both.
constexpr qint64 CORRELATED_SHARE_DIVISOR = 8;
const char* const CAPTURE_TIME_INDEX = "image_capture_time";
// What sorting one matching row costs against stepping over one row of the order's index.
constexpr qint64 SORT_COST = 4;
// What reading a row costs against stepping over one entry of an index.
constexpr double ROW_READ_COST = 2;
// A walk that passes more rows than this tests a set of rows built once rather than one lookup
// per row (Filter::walked_far).
constexpr double FAR_WALK_ROWS = 20000;

// SQLite's LIKE folds the case of the ASCII letters alone, as its lower() does, so for a
// lower-cased text t "x LIKE '%t%'" keeps the rows of "instr(lower(x),t)>0", at a fraction of
// the cost. A library built to fold more (with ICU) is found out here and not used so.
bool like_folds_ascii_only(Connection& db) {
    Statement probe = db.prepare(
        "SELECT 'Aa' LIKE 'aA' AND NOT 'É' LIKE 'é' AND NOT 'é' LIKE 'É' AND NOT 'ǅ' LIKE 'ǆ'");
    return probe.step() && probe.integer(0) == 1;
}

// The LIKE pattern of any row containing `text`, its wildcards and the escape taken literally.
QString like_pattern(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return u'%' + text + u'%';
}

// Whether the trigram index, the short texts' counts and LIKE can take `text` as it is written.
// SQLite reads half of a surrogate pair together with the unit after it, which then is no longer
// the quote or wildcard around the text, and a NUL ends the text of a pattern or an index query.
// Any other text is left to the plain test.
bool index_can_take(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull()) return false;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return false;
        }
    }
    return true;
}

bool has_index(Connection& db, const char* name) {
    Statement find = db.prepare("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?");
    find.bind(1, QString::fromUtf8(name));
    return find.step();
}

// The rows whose modification time lies in one of `windows` (from, up to) and that `dates`
// keeps, as a digest of their row ids. The windows are the only ranges of the condition, so
// that SQLite walks each of them in the image_date index.
QString rows_near_bounds(Connection& db, const QList<std::pair<qint64, qint64>>& windows,
                         const Where& dates) {
    QStringList ranges;
    Where where;
    for (const auto& [from, to] : windows) {
        ranges << QStringLiteral("(mtime>=? AND mtime<?)");
        where.parameters << from << to;
    }
    where.conditions << u'(' + ranges.join(QStringLiteral(" OR ")) + u')';
    where.add(dates);
    Statement select = db.prepare(
        QStringLiteral("SELECT rowid FROM images WHERE %1 ORDER BY rowid").arg(where.text()));
    bind_all(select, where.parameters);
    Sha256 digest;
    while (select.step()) {
        const qint64 row = select.integer(0);
        digest.add(QByteArrayView(reinterpret_cast<const char*>(&row), sizeof row));
    }
    return QString::fromLatin1(digest.result().toHex());
}

// The state of the catalogue that remembered counts and pages hold for: its change count, and
// what tells a file put in its place apart (another catalogue, or this one restored from a copy
// that went another way since): the catalogue's own name, the file's identity on disk and the
// largest row id.
QString catalogue_state(Connection& db, const QString& path, qint64 changes, qint64 largest_row) {
    QString name;
    if (Library::has_table(db, CATALOGUE_IDENTITY_TABLE)) {
        Statement select = db.prepare("SELECT id FROM catalogue_identity");
        if (select.step()) name = select.text(0);
    }
    FileStatus file;
    if (status_of(path, true, file)) file = FileStatus{};
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(name)
        .arg(file.device)
        .arg(file.file_number)
        .arg(changes)
        .arg(largest_row);
}

}  // namespace

QueryPage Library::query(const QueryOptions& options) const {
    // Malformed bounds fail first, then an unknown order, before any work.
    for (const QString* bound : {&options.date_from, &options.date_to}) {
        bool padded = false;
        if (!bound->isEmpty()) checked_date(*bound, padded);
    }
    const PageOrder order(options.order);
    Connection db = connect();
    // The count and the page come from one snapshot of the catalogue, so a page counted from
    // the end of the order is the page counted from its start.
    db.begin_read();

    // Row ids only grow, so the largest is a cheap stand-in for the number of rows.
    const qint64 rows_estimate =
        single_integer(db, QStringLiteral("SELECT coalesce(max(rowid),0) FROM images"));
    const qint64 small_share = rows_estimate / SMALL_SHARE_DIVISOR + 1;
    const bool recent = options.order == QStringLiteral("recent");
    const bool capture_order = options.order == QStringLiteral("capture");
    // Counts already made at this state of the catalogue are taken from the cache.
    const QString state = catalogue_state(
        db, path_, single_integer(db, QStringLiteral("SELECT count FROM image_changes")),
        rows_estimate);
    auto remembered = [&](const QString& key, const std::function<qint64()>& count) {
        if (const std::optional<qint64> known = counts_->find(key, state)) return *known;
        const qint64 value = count();
        counts_->store(key, state, value);
        return value;
    };
    QList<Filter> filters;
    const bool modified = options.date_field != QStringLiteral("capture");
    const bool date_range = !options.date_from.isEmpty() || !options.date_to.isEmpty();
    // Filters whose own index holds the path, on which a text can be tested in the index.
    const bool path_indexed_filter = options.favorite || (modified && date_range);

    if (!options.search.isEmpty()) {
        Filter text;
        text.kind = Filter::Kind::Text;
        const QString needle = options.search.toLower();
        // A text found in the name or in the folder is also found in the path, which every
        // order's index holds: testing the path first spares reading the rows that cannot
        // match. The exact test follows.
        const bool indexable = index_can_take(needle);
        const bool ascii_folding = indexable && like_folds_ascii_only(db);
        if (ascii_folding) {
            const QString pattern = like_pattern(needle);
            text.on_path.add(QStringLiteral("path LIKE ? ESCAPE '\\'"), {pattern});
            text.on_row.add(
                QStringLiteral("(name LIKE ? ESCAPE '\\' OR folder LIKE ? ESCAPE '\\')"),
                {pattern, pattern});
        } else {
            text.on_path.add(QStringLiteral("instr(lower(path),?)>0"), {needle});
            text.on_row.add(QStringLiteral("(instr(lower(name),?)>0 OR instr(lower(folder),?)>0)"),
                            {needle, needle});
        }
        text.walked.add(text.on_path);
        text.walked.add(text.on_row);
        const qsizetype characters = needle.toUcs4().size();
        const bool search_index = indexable && has_search_index(db);
        // One or two characters: the rows holding the text were counted, unless rows changed
        // since. The counts split text as lower() and LIKE do here, on ASCII letters alone.
        const std::optional<ShortTexts::Count> short_text =
            characters <= ShortTexts::LONGEST && ascii_folding
                ? ShortTexts::rows_holding(db, needle)
                : std::nullopt;
        if (short_text) {
            text.hits = short_text->rows;
            text.hits_known = true;
            // Held by few rows: the trigrams holding the text find them.
            if (search_index) text.phrase = short_text->trigrams;
        }
        // Three characters that many rows hold were counted with the shorter texts: the
        // trigram index would read every one of those rows to count them.
        const std::optional<ShortTexts::Count> common_trigram =
            characters == ShortTexts::LONGEST + 1 && ascii_folding
                ? ShortTexts::rows_holding(db, needle)
                : std::nullopt;
        // Three characters or more: the trigram index of the lower-cased names and folders
        // holds exactly the rows whose name or folder contains the text.
        if (characters >= 3 && search_index) {
            text.phrase = u'"' + QString(needle).replace(u'"', QStringLiteral("\"\"")) + u'"';
            if (path_indexed_filter) {
                // Counted only up to the share past which the other filter's index drives and
                // tests the text on the path it holds, before reading any row: the trigram
                // index's rows would all be gathered first.
                const qint64 some =
                    common_trigram
                        ? std::min(common_trigram->rows, small_share + 1)
                        : remembered(QStringLiteral("some:") + text.phrase, [&] {
                              return single_integer(
                                  db,
                                  QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM image_text "
                                                 "WHERE image_text MATCH ? LIMIT ?)"),
                                  {text.phrase, small_share + 1});
                          });
                if (some > small_share) {
                    text.phrase.clear();
                } else {
                    text.hits = some;
                    text.hits_known = true;
                }
            } else {
                text.hits = common_trigram ? common_trigram->rows
                                           : remembered(QStringLiteral("hits:") + text.phrase, [&] {
                                                 return single_integer(
                                                     db,
                                                     QStringLiteral("SELECT count(*) FROM "
                                                                    "image_text WHERE image_text "
                                                                    "MATCH ?"),
                                                     {text.phrase});
                                             });
                text.hits_known = true;
            }
        }
        if (!text.phrase.isEmpty()) {
            // Many hits: the other filters drive, and the hits are a set to look rows up in.
            // Rows changed since the short texts were counted may hold the text through
            // trigrams the phrase lacks: they join the set, and the exact test sorts them out.
            const bool logged = short_text && short_text->rows_changed;
            const QString indexed =
                QStringLiteral(
                    "%1rowid IN (SELECT rowid FROM image_text WHERE image_text MATCH ?%2)")
                    .arg(text.hits <= small_share ? QString() : QStringLiteral("+"),
                         logged ? QStringLiteral(" UNION SELECT row FROM image_text_log WHERE row "
                                                 "IS NOT NULL")
                                : QString());
            text.counted.add(indexed, {text.phrase});
            if (logged) text.counted.add(text.walked);
        } else {
            text.counted = text.walked;
        }
        filters.append(text);
    }
    if (options.favorite) {
        Filter favorite;
        favorite.path_indexed = true;
        favorite.counted.add(QStringLiteral("favorite=1"), {});
        // The favourites' partial index is in the recent order already.
        favorite.walked.add(recent ? QStringLiteral("favorite=1") : QStringLiteral("+favorite=1"),
                            {});
        filters.append(favorite);
    }
    if (!options.ext.isEmpty()) {
        Filter ext;
        ext.counted.add(QStringLiteral("ext=?"), {options.ext});
        ext.walked.add(QStringLiteral("+ext=?"), {options.ext});
        filters.append(ext);
    }
    if (!options.folder.isEmpty()) {
        Filter folder;
        folder.kind = Filter::Kind::Folder;
        folder.ranges = folder_ranges(options.folder);
        const FolderRanges& r = folder.ranges;
        // One walk from the folder to the end of its subtree; sibling folders whose names
        // continue the folder's own (fotos-velhas beside fotos) sort inside it and are left out
        // by the second test.
        folder.counted.add(QStringLiteral("folder>=? AND folder<? AND (folder=? OR folder>=?)"),
                           {r.root, r.above, r.root, r.prefix});
        folder.walked.add(QStringLiteral("+folder>=? AND +folder<? AND (+folder=? OR +folder>=?)"),
                          {r.root, r.above, r.root, r.prefix});
        filters.append(folder);
    }
    if (options.location == QStringLiteral("gps")) {
        Filter position;
        position.counted.add(QStringLiteral("latitude IS NOT NULL AND longitude IS NOT NULL"), {});
        position.walked.add(QStringLiteral("+latitude IS NOT NULL AND +longitude IS NOT NULL"), {});
        filters.append(position);
    } else if (options.location == QStringLiteral("no-gps")) {
        Filter no_position;
        no_position.kind = Filter::Kind::NoPosition;
        no_position.counted.add(QStringLiteral("(latitude IS NULL OR longitude IS NULL)"), {});
        no_position.walked.add(QStringLiteral("(+latitude IS NULL OR +longitude IS NULL)"), {});
        filters.append(no_position);
    }
    add_tag_filters(db, options, small_share, filters);
    // The local calendar date of a time lies within a day of its UTC date. So for the modified
    // date a bound is also put on the raw time, two days wider than the day, which lets SQLite
    // walk the image_date index; and the local date, which costs a time-zone conversion per row,
    // is computed only for times within two days of the bound, where the two calendars may
    // disagree. The result is exactly that of comparing the local date of every row as text.
    // A bound without zero padding compares as text unlike the date it names ("2024-02-01" sorts
    // before "2024-1-5"), so it gets the plain comparison alone.
    const QString date_expression =
        modified ? QString::fromUtf8(MODIFIED_DATE) : QStringLiteral("captured");
    // The date's own index serves the page when it is also the order's.
    const QString walked_column =
        modified ? (recent ? QStringLiteral("mtime") : QStringLiteral("+mtime"))
                 : (capture_order ? QStringLiteral("captured") : QStringLiteral("+captured"));
    // The local date of a time depends on the time zone, which may change between two pages,
    // but only the times within two days of a bound can be in or out by the zone: the rows among
    // them that the range keeps now stand for the zone in the keys of remembered counts and
    // pages. A bound without padding compares every row's local date, and nothing is remembered.
    QList<std::pair<qint64, qint64>> near_bounds;
    Where local_dates;
    bool remembered_dates = true;
    auto add_bound = [&](const QString& bound, bool from) {
        if (bound.isEmpty()) return;
        bool padded = false;
        const QDate date = checked_date(bound, padded);
        Filter filter;
        const QString comparison = from ? QStringLiteral(">=") : QStringLiteral("<=");
        if (modified && padded) {
            const QString raw = from ? QStringLiteral("%1>=?") : QStringLiteral("%1<?");
            const qint64 wide = utc_midnight_ns(date, from ? -2 : 3);
            const qint64 narrow = utc_midnight_ns(date, from ? 2 : -1);
            const QString exact =
                QStringLiteral("(mtime") + (from ? QStringLiteral(">=") : QStringLiteral("<")) +
                QStringLiteral("? OR ") + date_expression + comparison + QStringLiteral("?)");
            filter.path_indexed = true;
            filter.counted.add(raw.arg(QStringLiteral("mtime")), {wide});
            filter.counted.add(exact, {narrow, bound});
            filter.walked.add(raw.arg(walked_column), {wide});
            filter.walked.add(exact, {narrow, bound});
            near_bounds.append(from ? std::pair{wide, narrow} : std::pair{narrow, wide});
            local_dates.add(date_expression + comparison + u'?', {bound});
        } else if (modified) {
            filter.counted.add(date_expression + comparison + u'?', {bound});
            filter.walked = filter.counted;
            remembered_dates = false;
        } else {
            filter.counted.add(QStringLiteral("captured") + comparison + u'?', {bound});
            filter.walked.add(walked_column + comparison + u'?', {bound});
        }
        filters.append(filter);
    };
    add_bound(options.date_from, true);
    add_bound(options.date_to, false);

    QueryPage result;
    QString view = QStringList{QStringLiteral("total:"),
                               options.search,
                               options.favorite ? "1" : "0",
                               options.ext,
                               options.folder,
                               options.date_from,
                               options.date_to,
                               options.date_field,
                               options.location,
                               tag_filters_key(options)}
                       .join(u'\u0000');
    if (!near_bounds.isEmpty() && remembered_dates)
        view += u'\u0000' + rows_near_bounds(db, near_bounds, local_dates);
    const auto count = [&] { return count_matching(db, filters, small_share); };
    result.total = remembered_dates ? remembered(view, count) : count();
    const qint64 offset = options.page * options.limit;
    if (options.limit <= 0 || offset >= result.total) {
        db.commit();
        return result;
    }
    const qint64 end = std::min(result.total, offset + options.limit);
    const qint64 taken = end - offset;
    // A page next to one read before at this state of the catalogue starts at that page's edge:
    // after the last row of the page before it, or (read from the end) before the first row of
    // the page after it. Otherwise a page in the second half of the matches is read from the end
    // of the order, reversed.
    view += u'\u0000' + options.order;
    std::optional<OrderPlace> edge =
        offset > 0 ? marks_->find(view, state, offset - 1) : std::nullopt;
    bool edge_after = edge.has_value();
    if (!edge && end < result.total) edge = marks_->find(view, state, end);
    const bool from_end = edge ? !edge_after : offset > result.total - end;
    const qint64 skipped = edge ? 0 : (from_end ? result.total - end : offset);
    // Walking the order's index passes about (skipped + taken) * rows / total rows; sorting
    // the matches found by their filters' indexes handles each match once, at a higher cost.
    // A walk that tests a tag column reads every row it passes, not only the index's entries.
    const qint64 rows = std::max(rows_estimate, result.total);
    const bool walk_reads_rows = std::any_of(filters.begin(), filters.end(),
                                             [](const Filter& filter) { return filter.reads_row; });
    const double walk_cost = walk_reads_rows ? ROW_READ_COST : 1.0;
    const bool sort_matches = static_cast<double>(SORT_COST) * static_cast<double>(result.total) <
                              walk_cost * static_cast<double>(skipped + taken) *
                                  static_cast<double>(rows) / static_cast<double>(result.total);
    Where page;
    QString source = QStringLiteral("images");
    // Photos are mostly modified when they are taken, so the rows of a range of one of the two
    // dates lie together in the order of the other, often far down it: a walk would pass every
    // row before them first. The capture index also holds the times, so the order's first
    // column is read there for the page's last row, and only the rows up to that value are
    // looked up and sorted. Rows without a capture date, last in the capture order, are left to
    // the other plans.
    QString bounded_column;
    if (!edge && date_range && result.total * CORRELATED_SHARE_DIVISOR <= rows) {
        if (recent && !modified) bounded_column = QStringLiteral("mtime");
        if (capture_order && modified && !from_end) bounded_column = QStringLiteral("captured");
    }
    if (!bounded_column.isEmpty() && has_index(db, CAPTURE_TIME_INDEX)) {
        Where counted;
        for (const Filter& filter : filters) counted.add(filter.counted);
        const QString indexed =
            QStringLiteral("images INDEXED BY ") + QString::fromUtf8(CAPTURE_TIME_INDEX);
        // The values of the order's first column from the first match to the page's last row:
        // the page lies between the first and the last, so its own walk starts at the matches
        // instead of passing again every row before them.
        Statement values =
            db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 %4 LIMIT ?")
                           .arg(bounded_column, indexed, counted.text(),
                                from_end ? QStringLiteral("ASC") : QStringLiteral("DESC")));
        bind_all(values, counted.parameters);
        values.bind(static_cast<int>(counted.parameters.size()) + 1, skipped + taken);
        QVariant first;
        QVariant last;
        bool without_value = false;  // rows without a capture date: left to the other plans
        while (values.step()) {
            if (values.is_null(0)) {
                without_value = true;
                break;
            }
            last = values.value(0);
            if (!first.isValid()) first = last;
        }
        if (first.isValid() && !without_value) {
            page = counted;
            page.add(bounded_column + QStringLiteral(" BETWEEN ? AND ?"),
                     from_end ? QVariantList{first, last} : QVariantList{last, first});
            source = indexed;
        }
    }
    if (source == QStringLiteral("images")) {
        const bool far = static_cast<double>(skipped + taken) * static_cast<double>(rows) /
                             static_cast<double>(result.total) >
                         FAR_WALK_ROWS;
        for (const Filter& filter : filters) {
            if (sort_matches)
                page.add(filter.counted);
            else
                page.add(far && !filter.walked_far.empty() ? filter.walked_far : filter.walked);
        }
    }
    // The rows beyond a page's edge come in parts that an index can each seek to; the page
    // takes them in turn until it is full.
    const QList<PageOrder::Condition> parts = edge && source == QStringLiteral("images")
                                                  ? order.beyond(*edge, edge_after, !sort_matches)
                                                  : QList<PageOrder::Condition>{{}};
    const QString clause = order.clause(from_end);
    for (const PageOrder::Condition& part : parts) {
        Where where = page;
        if (!part.text.isEmpty()) where.add(part.text, part.parameters);
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?")
                          .arg(source, where.text(), clause);
        if (filters.isEmpty() && !edge) {
            // Without filters the rows skipped are counted in the order's index alone, and only
            // the page's rows are read.
            sql = QStringLiteral(
                      "SELECT * FROM images WHERE rowid IN (SELECT rowid FROM images "
                      "ORDER BY %1 LIMIT ? OFFSET ?) ORDER BY %1")
                      .arg(clause);
        }
        Statement select = db.prepare(sql);
        bind_all(select, where.parameters);
        const int limit_index = static_cast<int>(where.parameters.size()) + 1;
        select.bind(limit_index, taken - result.rows.size());
        select.bind(limit_index + 1, skipped);
        const int columns = select.column_count();
        QStringList names;
        for (int i = 0; i < columns; ++i) names << select.column_name(i);
        while (select.step()) {
            CatalogueRow row;
            for (int i = 0; i < columns; ++i) row.insert(names[i], select.value(i));
            result.rows.append(row);
        }
        if (result.rows.size() >= taken) break;
    }
    if (from_end) std::reverse(result.rows.begin(), result.rows.end());
    if (!result.rows.isEmpty() && remembered_dates) {
        marks_->store(view, state, offset, order.place_of(result.rows.front()));
        marks_->store(view, state, offset + result.rows.size() - 1,
                      order.place_of(result.rows.back()));
    }
    db.commit();
    return result;
}

}  // namespace orvane::library
