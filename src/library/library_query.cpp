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

void bind_all(Statement& statement, const QVariantList& parameters) {
    int index = 1;
    for (const QVariant& value : parameters) statement.bind(index++, value);
}

}  // namespace

QueryPage Library::query(const QueryOptions& options) const {
    QStringList conditions{QStringLiteral("1=1")};
    QVariantList parameters;

    if (!options.search.isEmpty()) {
        // A text found in the name or in the folder is also found in the path, which the
        // image_date index holds: testing the path first spares reading the rows that cannot
        // match. The exact test follows.
        conditions << QStringLiteral("instr(lower(path),?)>0");
        conditions << QStringLiteral("(instr(lower(name),?)>0 OR instr(lower(folder),?)>0)");
        const QString needle = options.search.toLower();
        parameters << needle << needle << needle;
    }
    if (options.favorite) conditions << QStringLiteral("favorite=1");
    if (!options.ext.isEmpty()) {
        conditions << QStringLiteral("ext=?");
        parameters << options.ext;
    }
    if (!options.folder.isEmpty()) {
        const Subtree subtree = subtree_of(canonical(options.folder));
        // Every folder of the subtree sorts between the root and the prefix with its final
        // separator raised by one: a range the image_folder index finds at once. The exact
        // subtree test follows.
        QString above = subtree.prefix;
        above.back() = QChar(above.back().unicode() + 1);
        conditions << QStringLiteral("folder>=? AND folder<?");
        parameters << subtree.root << above;
        conditions << QStringLiteral("(%1)").arg(QString::fromUtf8(SUBTREE_CONDITION));
        parameters << subtree.root << subtree.prefix_length << subtree.prefix;
    }
    if (options.location == QStringLiteral("gps")) {
        conditions << QStringLiteral("latitude IS NOT NULL AND longitude IS NOT NULL");
    } else if (options.location == QStringLiteral("no-gps")) {
        conditions << QStringLiteral("(latitude IS NULL OR longitude IS NULL)");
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
            conditions << QStringLiteral("mtime>=?");
            parameters << utc_midnight_ns(from, -2);
            conditions << QStringLiteral("(mtime>=? OR ") + date_expression +
                              QStringLiteral(">=?)");
            parameters << utc_midnight_ns(from, 2) << options.date_from;
        } else {
            conditions << date_expression + QStringLiteral(">=?");
            parameters << options.date_from;
        }
    }
    if (!options.date_to.isEmpty()) {
        bool padded = false;
        const QDate to = checked_date(options.date_to, padded);
        if (modified && padded) {
            conditions << QStringLiteral("mtime<?");
            parameters << utc_midnight_ns(to, 3);
            conditions << QStringLiteral("(mtime<? OR ") + date_expression + QStringLiteral("<=?)");
            parameters << utc_midnight_ns(to, -1) << options.date_to;
        } else {
            conditions << date_expression + QStringLiteral("<=?");
            parameters << options.date_to;
        }
    }
    const QString where = conditions.join(QStringLiteral(" AND "));
    const QString order = order_clause(options.order);

    Connection db = connect();
    QueryPage page;
    {
        // Without filters SQLite counts the rows of a b-tree directly, which "WHERE 1=1" prevents.
        Statement count = db.prepare(
            conditions.size() == 1 ? QStringLiteral("SELECT count(*) FROM images")
                                   : QStringLiteral("SELECT count(*) FROM images WHERE ") + where);
        bind_all(count, parameters);
        if (count.step()) page.total = count.integer(0);
    }
    Statement select =
        db.prepare(QStringLiteral("SELECT * FROM images WHERE ") + where +
                   QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?"));
    bind_all(select, parameters);
    const int limit_index = static_cast<int>(parameters.size()) + 1;
    select.bind(limit_index, options.limit);
    select.bind(limit_index + 1, options.page * options.limit);
    const int columns = select.column_count();
    QStringList names;
    for (int i = 0; i < columns; ++i) names << select.column_name(i);
    while (select.step()) {
        CatalogueRow row;
        for (int i = 0; i < columns; ++i) row.insert(names[i], select.value(i));
        page.rows.append(row);
    }
    return page;
}

}  // namespace orvane::library
