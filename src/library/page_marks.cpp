/*
 * Looks up and records page-edge places under one mutex. A view's places answer only the state
 * they were stored at.
 */
#include "library/page_marks.h"

namespace orvane::library {

std::optional<OrderPlace> PageMarks::find(const QString& view, const QString& state,
                                          qint64 position) const {
    const std::lock_guard lock(mutex_);
    const auto found = views_.constFind(view);
    if (found == views_.constEnd() || found->state != state) return std::nullopt;
    const auto place = found->places.constFind(position);
    if (place == found->places.constEnd()) return std::nullopt;
    return *place;
}

void PageMarks::store(const QString& view, const QString& state, qint64 position,
                      const OrderPlace& place) {
    const std::lock_guard lock(mutex_);
    // A new view beyond VIEWS empties every view, not only the oldest. A view restarts on a new
    // state or once it holds PLACES places.
    if (views_.size() >= VIEWS && !views_.contains(view)) views_.clear();
    View& entry = views_[view];
    if (entry.state != state || entry.places.size() >= PLACES) {
        entry.state = state;
        entry.places.clear();
    }
    entry.places.insert(position, place);
}

}  // namespace orvane::library
