#include "gallery/keep_rule.h"

#include <tuple>

namespace orvane::gallery {

namespace {

// True when a is the better one to keep.
bool better(const PhotoFacts& a, const PhotoFacts& b) {
    if (a.pixels() != b.pixels()) return a.pixels() > b.pixels();
    if (a.sharpness != b.sharpness) return a.sharpness > b.sharpness;
    // A photo without a date is taken as the newest.
    if (a.date.isEmpty() != b.date.isEmpty()) return b.date.isEmpty();
    return std::tie(a.date, a.mtime_ns, a.path) < std::tie(b.date, b.mtime_ns, b.path);
}

}  // namespace

int keeper_of(const QList<PhotoFacts>& group) {
    int best = group.isEmpty() ? -1 : 0;
    for (int i = 1; i < group.size(); ++i)
        if (better(group[i], group[best])) best = i;
    return best;
}

}  // namespace orvane::gallery
