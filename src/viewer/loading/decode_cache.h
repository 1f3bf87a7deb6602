#pragma once

#include <list>

#include <QHash>
#include <QString>
#include <QStringList>

#include "viewer/loading/viewer_record.h"

namespace orvane::viewer {

// Bytes of decoded frames kept in memory.
inline constexpr qint64 CACHE_BUDGET = 536870912;  // 512 MiB

// Decoded records by path, least recently used first, trimmed to a byte budget. Interface
// thread only.
class DecodeCache {
  public:
    explicit DecodeCache(qint64 budget = CACHE_BUDGET) : budget_(budget) {}

    bool contains(const QString& path) const { return index_.contains(path); }
    // The record of path without changing the order, or null.
    RecordPtr peek(const QString& path) const;
    // The record of path, now the most recently used, or null.
    RecordPtr take_use(const QString& path);
    // Stores the record as the most recently used, then evicts from the least recently used end
    // until the total fits the budget or one record is left; the protected path is never evicted.
    void put(const QString& path, RecordPtr record, const QString& protected_path);
    // Counts the record of path again after it grew or shrank (pages rendered into it), then
    // evicts as put does. Returns the number of records evicted.
    int recount(const QString& path, const QString& protected_path);
    void remove(const QString& path);
    void clear();

    // Paths from least to most recently used.
    QStringList paths() const;
    int count() const { return int(entries_.size()); }
    qint64 total_bytes() const { return total_; }
    qint64 budget() const { return budget_; }

    // Records evicted by put and recount since the cache was made.
    qint64 evictions() const { return evictions_; }

  private:
    struct Entry {
        QString path;
        RecordPtr record;
        qint64 bytes;  // as counted when stored or last recounted
    };
    using Entries = std::list<Entry>;

    void trim(const QString& protected_path);

    qint64 budget_;
    qint64 total_ = 0;
    qint64 evictions_ = 0;
    Entries entries_;  // front = least recently used
    QHash<QString, Entries::iterator> index_;
};

}  // namespace orvane::viewer
