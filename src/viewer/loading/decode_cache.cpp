/*
 * Keeps records in a list ordered by use, with a hash from path to list node. Lookup, moving a
 * node to the back and removal therefore take constant time. total_ adds up the bytes noted per
 * entry, and changes to a record's size are counted only when recount is called.
 */
#include "viewer/loading/decode_cache.h"

namespace orvane::viewer {

namespace {
qint64 size_of(const RecordPtr& record) {
    // A null record counts as 0 bytes.
    return record ? record->bytes() : 0;
}
}  // namespace

RecordPtr DecodeCache::peek(const QString& path) const {
    const auto it = index_.constFind(path);
    return it == index_.constEnd() ? RecordPtr() : it.value()->record;
}

RecordPtr DecodeCache::take_use(const QString& path) {
    const auto it = index_.find(path);
    if (it == index_.end()) return {};
    // splice moves the node to the back without invalidating the iterator held in index_.
    entries_.splice(entries_.end(), entries_, it.value());
    return it.value()->record;
}

void DecodeCache::put(const QString& path, RecordPtr record, const QString& protected_path) {
    // Any older entry for the same path is dropped first, so each path appears once and is counted
    // once.
    remove(path);
    const qint64 bytes = size_of(record);
    total_ += bytes;
    entries_.push_back(Entry{path, std::move(record), bytes});
    index_.insert(path, std::prev(entries_.end()));
    trim(protected_path);
}

int DecodeCache::recount(const QString& path, const QString& protected_path) {
    const auto it = index_.find(path);
    if (it == index_.end()) return 0;
    Entry& entry = *it.value();
    const qint64 bytes = size_of(entry.record);
    total_ += bytes - entry.bytes;
    entry.bytes = bytes;
    const qint64 before = evictions_;
    trim(protected_path);
    return int(evictions_ - before);
}

void DecodeCache::trim(const QString& protected_path) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Stopping at one entry keeps a single record that exceeds the budget.
        if (total_ <= budget_ || entries_.size() <= 1) break;
        if (!protected_path.isEmpty() && it->path == protected_path) {
            ++it;
            continue;
        }
        total_ -= it->bytes;
        index_.remove(it->path);
        it = entries_.erase(it);
        ++evictions_;
    }
}

void DecodeCache::remove(const QString& path) {
    const auto it = index_.find(path);
    if (it == index_.end()) return;
    total_ -= it.value()->bytes;
    entries_.erase(it.value());
    index_.erase(it);
}

void DecodeCache::clear() {
    entries_.clear();
    index_.clear();
    // evictions_ is not reset, so the count keeps running across clears.
    total_ = 0;
}

QStringList DecodeCache::paths() const {
    QStringList out;
    out.reserve(int(entries_.size()));
    for (const Entry& e : entries_) out.append(e.path);
    return out;
}

}  // namespace orvane::viewer
