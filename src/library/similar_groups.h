#pragma once

#include <cstdint>
#include <vector>

#include "library/hash_index.h"

namespace orvane::library {

// Rows that look alike: every row reached from another through a chain of near pairs.
struct SimilarGroup {
    std::vector<std::int64_t> ids;  // ascending
    int closest = 0;                // the smallest distance of a pair inside the group
};

// The groups the pairs join, largest first, then by their first id.
std::vector<SimilarGroup> group_similar(const std::vector<HashPair>& pairs);

}  // namespace orvane::library
