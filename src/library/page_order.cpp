#include "library/page_order.h"

#include "library/library_error.h"

namespace orvane::library {

PageOrder::PageOrder(const QString& order) {
    if (order == QStringLiteral("recent")) {
        column_ = QStringLiteral("mtime");
    } else if (order == QStringLiteral("name")) {
        column_ = QStringLiteral("name COLLATE NOCASE");
        descending_ = false;
    } else if (order == QStringLiteral("size")) {
        column_ = QStringLiteral("size");
    } else if (order == QStringLiteral("capture")) {
        column_ = QStringLiteral("captured");
        nullable_ = true;
    } else {
        throw OrderLookupError(QStringLiteral("Ordem desconhecida: '%1'").arg(order));
    }
}

QString PageOrder::clause(bool from_end) const {
    const bool descending = descending_ != from_end;
    return column_ + (descending ? QStringLiteral(" DESC,path") : QStringLiteral(" ASC,path")) +
           (from_end ? QStringLiteral(" DESC") : QString());
}

OrderPlace PageOrder::place_of(const CatalogueRow& row) const {
    const QString name = column_.section(u' ', 0, 0);
    return {row.value(name), row.value(QStringLiteral("path")).toString()};
}

QList<PageOrder::Condition> PageOrder::beyond(const OrderPlace& place, bool after,
                                              bool indexed) const {
    const QString column = (indexed ? QString() : QStringLiteral("+")) + column_;
    const QString path = indexed ? QStringLiteral("path") : QStringLiteral("+path");
    const QString path_beyond = path + (after ? QStringLiteral(">?") : QStringLiteral("<?"));
    const Condition nulls{column + QStringLiteral(" IS NULL"), {}};
    const Condition values{column + QStringLiteral(" IS NOT NULL"), {}};
    if (place.value.isNull()) {
        // Only a nullable column holds NULL, and its NULLs come last, among themselves by path:
        // after such a place come NULLs only, before it first NULLs and then every value.
        const Condition among_nulls{nulls.text + QStringLiteral(" AND ") + path_beyond,
                                    {place.path}};
        if (after) return {among_nulls};
        return {among_nulls, values};
    }
    // Further along the order: smaller values in a descending order, larger in an ascending one.
    const bool smaller = descending_ == after;
    const QString strictly = smaller ? QStringLiteral("<") : QStringLiteral(">");
    Condition part{QStringLiteral("(%1%2? OR (%1=? AND %3))").arg(column, strictly, path_beyond),
                   {place.value, place.value, place.path}};
    if (indexed) {
        part.text = column + strictly + QStringLiteral("=? AND ") + part.text;
        part.parameters.prepend(place.value);
    }
    // The NULLs of a nullable column follow every value.
    if (nullable_ && after) return {part, nulls};
    return {part};
}

}  // namespace orvane::library
