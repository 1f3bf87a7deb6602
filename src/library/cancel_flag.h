#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QString>

namespace orvane::library {

// Set by the interface thread, read by long catalogue operations. A null pointer means "no flag".
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

inline CancelFlag make_cancel_flag() {
    return std::make_shared<std::atomic<bool>>(false);
}

inline bool is_cancelled(const CancelFlag& flag) {
    return flag && flag->load(std::memory_order_relaxed);
}

// scan: (files catalogued, errors, folder being listed or empty text at the end).
using ScanProgress = std::function<void(qint64 count, qint64 errors, const QString& folder)>;
// find_duplicates: (candidates handled, number of candidates).
using DuplicateProgress = std::function<void(qint64 done, qint64 total)>;

}  // namespace orvane::library
