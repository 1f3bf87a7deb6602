#pragma once

#include <QList>
#include <QStringList>

namespace orvane::library {

// Files with identical contents, in ascending path order.
struct DuplicateGroup {
    qint64 size = 0;
    QStringList paths;
};

struct DuplicateResult {
    QList<DuplicateGroup> groups;  // most wasted space first
    qint64 redundant_bytes = 0;    // size x (paths - 1), summed over the groups
    qint64 errors = 0;             // candidates that could not be compared
    bool cancelled = false;
    qint64 examined = 0;  // candidates handled, compared or not
};

}  // namespace orvane::library
