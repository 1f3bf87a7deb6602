#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "library/cancel_flag.h"

namespace orvane::library {

// One fingerprint and the catalogue row it belongs to.
struct HashEntry {
    std::uint64_t hash = 0;
    std::int64_t id = 0;
};

struct HashMatch {
    std::int64_t id = 0;
    int distance = 0;
};

// Two rows whose fingerprints are within the asked distance; `a` < `b`.
struct HashPair {
    std::int64_t a = 0;
    std::int64_t b = 0;
    int distance = 0;
};

// Fingerprints indexed so that the ones near a given one are found without comparing them all.
// The 64 bits are cut into four 16-bit parts; two fingerprints within distance r agree to within
// r / 4 bits on at least one part, so only the entries whose part lies that near are compared
// (for each part the entries are kept sorted by that part, with the start of every value).
class HashIndex {
  public:
    // Distances above this are not served: the parts would have to be searched too widely.
    static constexpr int MAX_DISTANCE = 15;

    explicit HashIndex(std::vector<HashEntry> entries);

    std::size_t size() const { return entries_.size(); }

    // Every entry within `distance` of `hash` (the entry itself included when indexed), nearest
    // first, then by id.
    std::vector<HashMatch> near(std::uint64_t hash, int distance) const;

    // Every pair of entries within `distance` of each other, each pair once, ordered by (a, b).
    // The work is shared by up to `threads` threads of its own (the calling thread waits).
    // `progress` gets (done, total) in parts of the work on the calling thread, at most about
    // every 0.1 s; a set cancel flag ends the search early with the pairs found so far.
    std::vector<HashPair> pairs(int distance, const CancelFlag& cancel = {},
                                const std::function<void(qint64, qint64)>& progress = {},
                                int threads = 4) const;

    // The fingerprint is cut into this many parts of 16 bits; part p is bits 16p to 16p + 15.
    static constexpr int PARTS = 4;
    static unsigned part_of(std::uint64_t hash, int part) {
        return static_cast<unsigned>(hash >> (16 * part)) & 0xffffu;
    }
    // Every 16-bit value within `radius` bits of `value`, `value` first.
    static void values_near(unsigned value, int radius, std::vector<unsigned>& out);

  private:
    static constexpr int PART_VALUES = 1 << 16;
    struct Part {
        std::vector<std::uint32_t> starts;  // PART_VALUES + 1 offsets into the two below
        std::vector<std::uint64_t> hashes;  // the entries sorted by this part's value
        std::vector<std::int64_t> ids;
    };
    // The pairs found through part `part` among the values [first, last) of that part.
    void pairs_in(int part, unsigned first, unsigned last, int distance, const CancelFlag& cancel,
                  std::atomic<qint64>& done, std::vector<HashPair>& out) const;

    std::vector<HashEntry> entries_;
    Part parts_[PARTS];
};

}  // namespace orvane::library
