#pragma once

#include <mutex>
#include <optional>

#include <QHash>
#include <QString>

#include "library/page_order.h"

namespace orvane::library {

// The places of the first and last rows of the pages recently read, per filter and order, each
// remembered with the state of the catalogue at which it was read (as CountCache keeps it): the
// gallery steps from a page to its neighbour, which then starts at the edge of the page before it
// (or ends at the edge of the page after it) instead of skipping every earlier row again.
// Thread-safe.
class PageMarks {
  public:
    // The place of the row at `position` (counted from 0 in the order) of `view`, if remembered
    // at `state`.
    std::optional<OrderPlace> find(const QString& view, const QString& state,
                                   qint64 position) const;
    void store(const QString& view, const QString& state, qint64 position, const OrderPlace& place);

  private:
    // A gallery pages through a few views at a time; past this many all are forgotten.
    static constexpr qsizetype VIEWS = 32;
    // Places kept per view; past this many the view's are forgotten.
    static constexpr qsizetype PLACES = 256;
    struct View {
        QString state;
        QHash<qint64, OrderPlace> places;
    };
    mutable std::mutex mutex_;
    QHash<QString, View> views_;
};

}  // namespace orvane::library
