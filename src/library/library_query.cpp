// Library::query: one page of the filtered, ordered catalogue.
#include <limits>

#include <QDate>
#include <QRegularExpression>
#include <QVariantList>

#include "library/library.h"
#include "library/library_error.h"

namespace orvane::library {
namespace {

const char* const MODIFIED_DATE = "date(mtime/1000000000,'unixepoch','localtime')";

// A bound written as %Y-%m-%d: four-digit year, one- or two-digit month and day, a real date.
// `padded` tells whether it is written YYYY-MM-DD, the one form whose text order is the order of
// the dates.
QDate checked_date(const QString& bound, bool& padded) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(bound);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        padded = bound.size() == 10;
        if (date.isValid()) return date;
    }
    throw DateParseError(
        QStringLiteral("Data inválida: '%1' não segue o formato AAAA-MM-DD").arg(bound));
}

QString order_clause(const QString& order) {
    if (order == QStringLiteral("recent")) return QStringLiteral("mtime DESC,path");
    if (order == QStringLiteral("name")) return QStringLiteral("name COLLATE NOCASE,path");
    if (order == QStringLiteral("size")) return QStringLiteral("size DESC,path");
    if (order == QStringLiteral("capture")) return QStringLiteral("captured DESC,path");
    throw OrderLookupError(QStringLiteral("Ordem desconhecida: '%1'").arg(order));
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

// A page may walk a filter's own index instead of the order's only when the filter keeps at most
// this share of the rows (1/32): sorting more would cost more than skipping the others.
constexpr qint64 SMALL_SHARE_DIVISOR = 32;

// Conditions joined by AND, with their parameters in order.
struct Where {
    QStringList conditions{QStringLiteral("1=1")};
    QVariantList parameters;
    void add(const QString& condition, const QVariantList& values) {
        conditions << condition;
        parameters << values;
    }
    QString text() const { return conditions.join(QStringLiteral(" AND ")); }
};

void bind_all(Statement& statement, const QVariantList& parameters) {
    int index = 1;
    for (const QVariant& value : parameters) statement.bind(index++, value);
}

}  // namespace

QueryPage Library::query(const QueryOptions& options) const {
    Connection db = connect();
    // The count and the page test the same conditions; they differ only in the forms that
    // steer SQLite's choice of index. The count is best served by the narrowest index, the page
    // by the index of its order unless a filter keeps only a small share of the rows.
    Where count;
    Where page;
    auto both = [&](const QString& condition, const QVariantList& values = {}) {
        count.add(condition, values);
        page.add(condition, values);
    };
    // Row ids only grow, so the largest is a cheap stand-in for the number of rows.
    qint64 rows_estimate = 0;
    {
        Statement largest = db.prepare("SELECT coalesce(max(rowid),0) FROM images");
        if (largest.step()) rows_estimate = largest.integer(0);
    }
    const qint64 small_share = rows_estimate / SMALL_SHARE_DIVISOR + 1;
    bool search_only_in_index = false;

    if (!options.search.isEmpty()) {
        const QString needle = options.search.toLower();
        // A text found in the name or in the folder is also found in the path, which the
        // image_date index holds: testing the path first spares reading the rows that cannot
        // match. The exact test follows.
        const QString plain = QStringLiteral(
            "instr(lower(path),?)>0 AND "
            "(instr(lower(name),?)>0 OR instr(lower(folder),?)>0)");
        const QVariantList plain_values{needle, needle, needle};
        // Three characters or more: the trigram index of the lower-cased names and folders
        // holds exactly the rows whose name or folder contains the text.
        if (needle.toUcs4().size() >= 3 && has_search_index(db)) {
            const QString phrase =
                u'"' + QString(needle).replace(u'"', QStringLiteral("\"\"")) + u'"';
            const QString indexed =
                QStringLiteral("rowid IN (SELECT rowid FROM image_text WHERE image_text MATCH ?)");
            qint64 hits = 0;
            {
                Statement matches =
                    db.prepare("SELECT count(*) FROM image_text WHERE image_text MATCH ?");
                matches.bind(1, phrase);
                if (matches.step()) hits = matches.integer(0);
            }
            count.add(indexed, {phrase});
            search_only_in_index = true;
            if (hits <= small_share) {
                page.add(indexed, {phrase});
            } else {
                page.add(plain, plain_values);
            }
        } else {
            both(plain, plain_values);
        }
    }
    if (options.favorite) both(QStringLiteral("favorite=1"));
    if (!options.ext.isEmpty()) both(QStringLiteral("ext=?"), {options.ext});
    if (!options.folder.isEmpty()) {
        const Subtree subtree = subtree_of(canonical(options.folder));
        const QString exact = QStringLiteral("(%1)").arg(QString::fromUtf8(SUBTREE_CONDITION));
        const QVariantList exact_values{subtree.root, subtree.prefix_length, subtree.prefix};
        // Every folder of the subtree sorts between the root and the prefix with its final
        // separator raised by one: a range the image_folder index finds at once. The exact
        // subtree test follows.
        QString above = subtree.prefix;
        above.back() = QChar(above.back().unicode() + 1);
        const QString range = QStringLiteral("folder>=? AND folder<? AND ") + exact;
        QVariantList range_values{subtree.root, above};
        range_values << exact_values;
        count.add(range, range_values);
        // The page walks the range only when it is small: sorting a large share of the
        // catalogue costs more than walking the order's index past the rows outside it.
        qint64 in_range = 0;
        {
            Statement probe = db.prepare(
                "SELECT count(*) FROM (SELECT 1 FROM images WHERE folder>=? AND folder<? LIMIT ?)");
            probe.bind(1, subtree.root).bind(2, above).bind(3, small_share + 1);
            if (probe.step()) in_range = probe.integer(0);
        }
        if (in_range <= small_share) {
            page.add(range, range_values);
        } else {
            page.add(exact, exact_values);
        }
    }
    if (options.location == QStringLiteral("gps")) {
        both(QStringLiteral("latitude IS NOT NULL AND longitude IS NOT NULL"));
    } else if (options.location == QStringLiteral("no-gps")) {
        both(QStringLiteral("(latitude IS NULL OR longitude IS NULL)"));
    }
    const QString date_expression = options.date_field == QStringLiteral("capture")
                                        ? QStringLiteral("captured")
                                        : QString::fromUtf8(MODIFIED_DATE);
    // The local calendar date of a time lies within a day of its UTC date. So for the modified
    // date a bound is also put on the raw time, two days wider than the day, which lets SQLite
    // walk the image_date index; and the local date, which costs a time-zone conversion per row,
    // is computed only for times within two days of the bound, where the two calendars may
    // disagree. The result is exactly that of comparing the local date of every row as text.
    // A bound without zero padding compares as text unlike the date it names ("2024-02-01" sorts
    // before "2024-1-5"), so it gets the plain comparison alone.
    const bool modified = options.date_field != QStringLiteral("capture");
    if (!options.date_from.isEmpty()) {
        bool padded = false;
        const QDate from = checked_date(options.date_from, padded);
        if (modified && padded) {
            both(QStringLiteral("mtime>=?"), {utc_midnight_ns(from, -2)});
            both(QStringLiteral("(mtime>=? OR ") + date_expression + QStringLiteral(">=?)"),
                 {utc_midnight_ns(from, 2), options.date_from});
        } else {
            both(date_expression + QStringLiteral(">=?"), {options.date_from});
        }
    }
    if (!options.date_to.isEmpty()) {
        bool padded = false;
        const QDate to = checked_date(options.date_to, padded);
        if (modified && padded) {
            both(QStringLiteral("mtime<?"), {utc_midnight_ns(to, 3)});
            both(QStringLiteral("(mtime<? OR ") + date_expression + QStringLiteral("<=?)"),
                 {utc_midnight_ns(to, -1), options.date_to});
        } else {
            both(date_expression + QStringLiteral("<=?"), {options.date_to});
        }
    }
    const QString order = order_clause(options.order);

    QueryPage result;
    {
        QString sql;
        if (count.conditions.size() == 1) {
            // Without filters SQLite counts the entries of an index directly, which "WHERE 1=1"
            // prevents.
            sql = QStringLiteral("SELECT count(*) FROM images");
        } else if (count.conditions.size() == 2 && search_only_in_index) {
            // The text alone: the index counts its own matches, one per row.
            sql = QStringLiteral("SELECT count(*) FROM image_text WHERE image_text MATCH ?");
            count.parameters = count.parameters.mid(0, 1);
        } else {
            sql = QStringLiteral("SELECT count(*) FROM images WHERE ") + count.text();
        }
        Statement total = db.prepare(sql);
        bind_all(total, count.parameters);
        if (total.step()) result.total = total.integer(0);
    }
    Statement select =
        db.prepare(QStringLiteral("SELECT * FROM images WHERE ") + page.text() +
                   QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"));
    bind_all(select, page.parameters);
    const int limit_index = static_cast<int>(page.parameters.size()) + 1;
    select.bind(limit_index, options.limit);
    select.bind(limit_index + 1, options.page * options.limit);
    const int columns = select.column_count();
    QStringList names;
    for (int i = 0; i < columns; ++i) names << select.column_name(i);
    while (select.step()) {
        CatalogueRow row;
        for (int i = 0; i < columns; ++i) row.insert(names[i], select.value(i));
        result.rows.append(row);
    }
    return result;
}

}  // namespace orvane::library
