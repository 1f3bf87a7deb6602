/*
 * Keeps decoded records by path in least-recently-used order within a byte budget. entries_ is a
 * list ordered from oldest to newest use, and index_ maps each path to its list node, so lookups,
 * moves and removals need no scan. total_ is the summed size of the stored records and is adjusted
 * on every insert and removal.
 */
#include "viewer/decode_cache.h"

namespace orvane::viewer {

namespace {
qint64 size_of(const RecordPtr& record) {
    // A null record counts as zero bytes.
    return record ? record->bytes() : 0;
}
}  // namespace

RecordPtr DecodeCache::peek(const QString& path) const {
    const auto it = index_.constFind(path);
    return it == index_.constEnd() ? RecordPtr() : it.value()->second;
}

RecordPtr DecodeCache::take_use(const QString& path) {
    const auto it = index_.find(path);
    if (it == index_.end()) return {};
    // splice moves the node to the newest end without invalidating the iterator held in index_;
    // peek, by contrast, leaves the order untouched.
    entries_.splice(entries_.end(), entries_, it.value());
    return it.value()->second;
}

void DecodeCache::put(const QString& path, RecordPtr record, const QString& protected_path) {
    // Keeps a single entry per path and takes the old record's size off total_ before the new one
    // is added.
    remove(path);
    total_ += size_of(record);
    entries_.emplace_back(path, std::move(record));
    index_.insert(path, std::prev(entries_.end()));

    // Evicts from the oldest end and skips the protected path. It stops once within budget or when
    // one entry remains, so a lone record larger than the budget is kept.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (total_ <= budget_ || entries_.size() <= 1) break;
        if (!protected_path.isEmpty() && it->first == protected_path) {
            ++it;
            continue;
        }
        total_ -= size_of(it->second);
        index_.remove(it->first);
        it = entries_.erase(it);
    }
}

void DecodeCache::remove(const QString& path) {
    const auto it = index_.find(path);
    if (it == index_.end()) return;
    total_ -= size_of(it.value()->second);
    entries_.erase(it.value());
    index_.erase(it);
}

void DecodeCache::clear() {
    entries_.clear();
    index_.clear();
    total_ = 0;
}

QStringList DecodeCache::paths() const {
    QStringList out;
    out.reserve(int(entries_.size()));
    for (const Entry& e : entries_) out.append(e.first);
    return out;
}

}  // namespace orvane::viewer
