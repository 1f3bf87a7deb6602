#include "library/hash_index.h"

#include <algorithm>
#include <chrono>

#include "library/perceptual_hash.h"

namespace orvane::library {

HashIndex::HashIndex(std::vector<HashEntry> entries) : entries_(std::move(entries)) {
    for (int p = 0; p < PARTS; ++p) {
        Part& part = parts_[p];
        part.starts.assign(PART_VALUES + 1, 0);
        for (const HashEntry& e : entries_) ++part.starts[part_of(e.hash, p) + 1];
        for (int v = 0; v < PART_VALUES; ++v) part.starts[v + 1] += part.starts[v];
        part.order.resize(entries_.size());
        std::vector<std::uint32_t> next(part.starts.begin(), part.starts.end() - 1);
        for (const HashEntry& e : entries_) part.order[next[part_of(e.hash, p)]++] = e;
    }
}

void HashIndex::values_near(unsigned value, int radius, std::vector<unsigned>& out) {
    out.clear();
    out.push_back(value);
    // Flip every set of up to `radius` of the 16 bits, in increasing bit order.
    auto flip = [&](auto& self, unsigned current, int from, int left) -> void {
        for (int bit = from; bit < 16; ++bit) {
            const unsigned next = current ^ (1u << bit);
            out.push_back(next);
            if (left > 1) self(self, next, bit + 1, left - 1);
        }
    };
    if (radius > 0) flip(flip, value, 0, radius);
}

std::vector<HashMatch> HashIndex::near(std::uint64_t hash, int distance) const {
    std::vector<HashMatch> out;
    if (distance < 0 || entries_.empty()) return out;
    distance = std::min(distance, MAX_DISTANCE);
    const int radius = distance / PARTS;
    std::vector<unsigned> values;
    for (int p = 0; p < PARTS; ++p) {
        const Part& part = parts_[p];
        values_near(part_of(hash, p), radius, values);
        for (unsigned v : values) {
            for (std::uint32_t i = part.starts[v]; i < part.starts[v + 1]; ++i) {
                const HashEntry& e = part.order[i];
                const int d = hash_distance(hash, e.hash);
                if (d > distance) continue;
                // Found through an earlier part already?
                bool earlier = false;
                for (int q = 0; q < p && !earlier; ++q)
                    earlier = __builtin_popcount(part_of(hash, q) ^ part_of(e.hash, q)) <= radius;
                if (!earlier) out.push_back({e.id, d});
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const HashMatch& a, const HashMatch& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
    });
    return out;
}

std::vector<HashPair> HashIndex::pairs(int distance, const CancelFlag& cancel,
                                       const std::function<void(qint64, qint64)>& progress) const {
    std::vector<HashPair> out;
    if (distance < 0 || entries_.size() < 2) return out;
    distance = std::min(distance, MAX_DISTANCE);
    const int radius = distance / PARTS;
    const qint64 total = qint64{PARTS} * PART_VALUES;
    using Clock = std::chrono::steady_clock;
    auto last_report = Clock::now() - std::chrono::seconds(1);
    std::vector<unsigned> values;
    for (int p = 0; p < PARTS; ++p) {
        const Part& part = parts_[p];
        for (unsigned v = 0; v < PART_VALUES; ++v) {
            if ((v & 0xff) == 0) {
                if (is_cancelled(cancel)) return out;
                if (progress && Clock::now() - last_report >= std::chrono::milliseconds(100)) {
                    progress(qint64{p} * PART_VALUES + v, total);
                    last_report = Clock::now();
                }
            }
            const std::uint32_t begin = part.starts[v];
            const std::uint32_t end = part.starts[v + 1];
            if (begin == end) continue;
            values_near(v, radius, values);
            for (unsigned w : values) {
                if (w < v) continue;  // that pair of values was compared from w's side
                const std::uint32_t other_end = part.starts[w + 1];
                for (std::uint32_t i = begin; i < end; ++i) {
                    const HashEntry& x = part.order[i];
                    for (std::uint32_t j = w == v ? i + 1 : part.starts[w]; j < other_end; ++j) {
                        const HashEntry& y = part.order[j];
                        const int d = hash_distance(x.hash, y.hash);
                        if (d > distance) continue;
                        bool earlier = false;
                        for (int q = 0; q < p && !earlier; ++q)
                            earlier = __builtin_popcount(part_of(x.hash, q) ^ part_of(y.hash, q)) <=
                                      radius;
                        if (earlier) continue;
                        if (x.id < y.id)
                            out.push_back({x.id, y.id, d});
                        else
                            out.push_back({y.id, x.id, d});
                    }
                }
            }
        }
    }
    if (progress) progress(total, total);
    std::sort(out.begin(), out.end(), [](const HashPair& a, const HashPair& b) {
        return a.a != b.a ? a.a < b.a : a.b < b.b;
    });
    return out;
}

}  // namespace orvane::library
