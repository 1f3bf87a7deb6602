/*
 * Keeps icons in a list ordered from least to most recently used, with a hash from key to list
 * node for lookup. find and put move the touched entry to the end, and put evicts from the front
 * once the size passes the capacity.
 */
#include "gallery/icon_lru.h"

#include <QStringList>

namespace orvane::gallery {

const QIcon* IconLru::find(const QString& key) {
    const auto found = index_.constFind(key);
    if (found == index_.constEnd()) return nullptr;
    // splice moves the node without invalidating the iterators stored in index_.
    order_.splice(order_.end(), order_, found.value());
    return &found.value()->icon;
}

void IconLru::put(const QString& key, const QIcon& icon) {
    const auto found = index_.constFind(key);
    if (found != index_.constEnd()) {
        found.value()->icon = icon;
        order_.splice(order_.end(), order_, found.value());
    } else {
        order_.push_back({key, icon});
        index_.insert(key, std::prev(order_.end()));
    }
    while (static_cast<int>(order_.size()) > capacity_) {
        index_.remove(order_.front().key);
        order_.pop_front();
    }
}

void IconLru::clear() {
    order_.clear();
    index_.clear();
}

QStringList IconLru::keys() const {
    QStringList result;
    for (const Entry& entry : order_) result << entry.key;
    return result;
}

}  // namespace orvane::gallery
