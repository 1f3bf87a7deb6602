/*
 * Keeps row counts per filter text, usable only while the stored state matches; both methods take
 * the one mutex.
 */
#include "library/count_cache.h"

namespace orvane::library {

std::optional<qint64> CountCache::find(const QString& filter, const QString& state) const {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.constFind(filter);
    if (found == entries_.constEnd() || found->state != state) return std::nullopt;
    return found->total;
}

void CountCache::store(const QString& filter, const QString& state, qint64 total) {
    const std::lock_guard lock(mutex_);
    // A new filter at capacity empties the whole table rather than evicting a single entry.
    if (entries_.size() >= CAPACITY && !entries_.contains(filter)) entries_.clear();
    entries_.insert(filter, Entry{state, total});
}

}  // namespace orvane::library
