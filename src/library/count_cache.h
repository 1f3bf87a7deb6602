#pragma once

#include <mutex>
#include <optional>

#include <QHash>
#include <QString>

namespace orvane::library {

// The numbers of matching rows of recent filters, each remembered with the state of the catalogue
// at which it was counted (its file, its change count; see Library::query): the pages of one
// filter count its rows once. Thread-safe.
class CountCache {
  public:
    // The total of `filter` counted at `state`, if it is remembered.
    std::optional<qint64> find(const QString& filter, const QString& state) const;
    void store(const QString& filter, const QString& state, qint64 total);

  private:
    // A gallery pages through a few filters at a time; past this many all are forgotten.
    static constexpr qsizetype CAPACITY = 64;
    struct Entry {
        QString state;
        qint64 total = 0;
    };
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

}  // namespace orvane::library
