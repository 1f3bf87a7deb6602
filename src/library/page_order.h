#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "library/query_options.h"

namespace orvane::library {

// A row's place in one of the gallery's orders: the value of the order's column and the path,
// which breaks its ties.
struct OrderPlace {
    QVariant value;
    QString path;
};

// One of the four orders of the catalogue's pages ("recent", "name", "size", "capture"): its
// clause, and the condition of the rows that come after or before a row's place in it, so that
// a page next to one already read starts from that page's edge instead of skipping every row
// before it.
class PageOrder {
  public:
    // Throws OrderLookupError for any other order.
    explicit PageOrder(const QString& order);

    // The ORDER BY clause, or the same order read from its end.
    QString clause(bool from_end) const;
    OrderPlace place_of(const CatalogueRow& row) const;

    struct Condition {
        QString text;
        QVariantList parameters;
    };
    // The rows strictly after `place` in this order (or strictly before it), as parts that
    // follow one another in the direction read: the NULLs of the capture order, last in it, are
    // a part of their own. `indexed` gives each part a range of the order's first column that
    // its index can seek to; without it the parts are tested row by row and leave SQLite's
    // choice of index alone.
    QList<Condition> beyond(const OrderPlace& place, bool after, bool indexed) const;

  private:
    QString column_;  // as the order's index holds it
    bool descending_ = true;
    bool nullable_ = false;  // NULL, the smallest value, comes last in a descending order
};

}  // namespace orvane::library
