#include "library/page_marks.h"

namespace orvane::library {

std::optional<OrderPlace> PageMarks::find(const QString& view, qint64 changes,
                                          qint64 position) const {
    const std::lock_guard lock(mutex_);
    const auto found = views_.constFind(view);
    if (found == views_.constEnd() || found->changes != changes) return std::nullopt;
    const auto place = found->places.constFind(position);
    if (place == found->places.constEnd()) return std::nullopt;
    return *place;
}

void PageMarks::store(const QString& view, qint64 changes, qint64 position,
                      const OrderPlace& place) {
    const std::lock_guard lock(mutex_);
    if (views_.size() >= VIEWS && !views_.contains(view)) views_.clear();
    View& entry = views_[view];
    if (entry.changes != changes || entry.places.size() >= PLACES) {
        entry.changes = changes;
        entry.places.clear();
    }
    entry.places.insert(position, place);
}

}  // namespace orvane::library
