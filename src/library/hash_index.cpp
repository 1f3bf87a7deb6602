/*
 * Finds near fingerprints by splitting each hash into 16-bit parts and keeping, for each part,
 * every hash sorted by that part's value. If two hashes differ in at most `distance` bits, some
 * part differs in at most distance / PARTS bits; with four parts, distance 10 gives radius 2. near
 * and pairs_in therefore visit, in each part, only the buckets whose value is within that radius,
 * and report a match only from the first part where it falls within radius, so each match is
 * reported once. pairs spreads the parts' value ranges over threads in slices.
 */
#include "library/hash_index.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "library/perceptual_hash.h"

// The comparisons of the searches are almost all of the work: where the compiler can, build them
// twice, once for processors with a population-count instruction (every x86-64 processor of the
// last fifteen years), picked at load time, and once for the baseline.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define ORVANE_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define ORVANE_POPCOUNT_CLONES
#endif

namespace orvane::library {

HashIndex::HashIndex(std::vector<HashEntry> entries) : entries_(std::move(entries)) {
    for (int p = 0; p < PARTS; ++p) {
        Part& part = parts_[p];
        // A counting sort: each count goes one slot up so that the running sum below leaves
        // starts[v] at the first index of bucket v, which runs to starts[v + 1].
        part.starts.assign(PART_VALUES + 1, 0);
        for (const HashEntry& e : entries_) ++part.starts[part_of(e.hash, p) + 1];
        for (int v = 0; v < PART_VALUES; ++v) part.starts[v + 1] += part.starts[v];
        part.hashes.resize(entries_.size());
        part.ids.resize(entries_.size());
        // The next free position in each bucket, moved on as hashes are placed.
        std::vector<std::uint32_t> next(part.starts.begin(), part.starts.end() - 1);
        for (const HashEntry& e : entries_) {
            const std::uint32_t at = next[part_of(e.hash, p)]++;
            part.hashes[at] = e.hash;
            part.ids[at] = e.id;
        }
    }
}

void HashIndex::values_near(unsigned value, int radius, std::vector<unsigned>& out) {
    out.clear();
    // The value itself plus every value within `radius` flipped bits: 1 + 16 + 120 = 137 values
    // for radius 2.
    out.push_back(value);
    // Flip every set of up to `radius` of the 16 bits, in increasing bit order.
    auto flip = [&](auto& self, unsigned current, int from, int left) -> void {
        for (int bit = from; bit < 16; ++bit) {
            const unsigned next = current ^ (1u << bit);
            out.push_back(next);
            // Bits go up on each level, so each set of bits is flipped once and no value is listed
            // twice.
            if (left > 1) self(self, next, bit + 1, left - 1);
        }
    };
    if (radius > 0) flip(flip, value, 0, radius);
}

ORVANE_POPCOUNT_CLONES
std::vector<HashMatch> HashIndex::near(std::uint64_t hash, int distance) const {
    std::vector<HashMatch> out;
    // A negative distance or an empty index gives no matches.
    if (distance < 0 || entries_.empty()) return out;
    distance = std::min(distance, MAX_DISTANCE);
    const int radius = distance / PARTS;
    std::vector<unsigned> values;
    for (int p = 0; p < PARTS; ++p) {
        const Part& part = parts_[p];
        values_near(part_of(hash, p), radius, values);
        for (unsigned v : values) {
            for (std::uint32_t i = part.starts[v]; i < part.starts[v + 1]; ++i) {
                const std::uint64_t other = part.hashes[i];
                const int d = hash_distance(hash, other);
                if (d > distance) continue;
                // Found through an earlier part already?
                bool earlier = false;
                for (int q = 0; q < p && !earlier; ++q)
                    earlier = __builtin_popcount(part_of(hash, q) ^ part_of(other, q)) <= radius;
                if (!earlier) out.push_back({part.ids[i], d});
            }
        }
    }
    // Nearest first; ties go by id so that the order does not depend on which part found a match.
    std::sort(out.begin(), out.end(), [](const HashMatch& a, const HashMatch& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
    });
    return out;
}

ORVANE_POPCOUNT_CLONES
void HashIndex::pairs_in(int p, unsigned first, unsigned last, int distance,
                         const CancelFlag& cancel, std::atomic<qint64>& done,
                         std::vector<HashPair>& out) const {
    const int radius = distance / PARTS;
    const Part& part = parts_[p];
    const std::uint64_t* hashes = part.hashes.data();
    std::vector<unsigned> values;
    for (unsigned v = first; v < last; ++v) {
        // Every 256 values, the cancel flag is checked and progress moves on by 256 values.
        if ((v & 0xff) == 0) {
            if (is_cancelled(cancel)) return;
            done.fetch_add(0x100, std::memory_order_relaxed);
        }
        const std::uint32_t begin = part.starts[v];
        const std::uint32_t end = part.starts[v + 1];
        if (begin == end) continue;
        values_near(v, radius, values);
        for (unsigned w : values) {
            // w lies within radius of v exactly when v lies within radius of w, so each pair of
            // buckets is compared once, from the lower value.
            if (w < v) continue;  // that pair of values is compared from w's side
            const std::uint32_t other_end = part.starts[w + 1];
            for (std::uint32_t i = begin; i < end; ++i) {
                const std::uint64_t x = hashes[i];
                // Within one bucket j starts after i, so no hash is paired with itself and no pair
                // comes twice.
                for (std::uint32_t j = w == v ? i + 1 : part.starts[w]; j < other_end; ++j) {
                    const std::uint64_t y = hashes[j];
                    const int d = hash_distance(x, y);
                    if (d > distance) continue;
                    // Pairs near on an earlier part were found through that part.
                    bool earlier = false;
                    for (int q = 0; q < p && !earlier; ++q)
                        earlier = __builtin_popcount(part_of(x, q) ^ part_of(y, q)) <= radius;
                    if (earlier) continue;
                    const std::int64_t a = part.ids[i];
                    const std::int64_t b = part.ids[j];
                    // Ids are stored lower first, so a pair has one form whichever side found it.
                    out.push_back({std::min(a, b), std::max(a, b), d});
                }
            }
        }
    }
}

std::vector<HashPair> HashIndex::pairs(int distance, const CancelFlag& cancel,
                                       const std::function<void(qint64, qint64)>& progress,
                                       int threads) const {
    std::vector<HashPair> out;
    if (distance < 0 || entries_.size() < 2) return out;
    distance = std::min(distance, MAX_DISTANCE);
    // Slices of the values of every part, handed out in order to the threads as they finish.
    constexpr unsigned SLICE = 4096;
    // Slice numbers run part by part; a slice covers SLICE consecutive values of one part.
    constexpr int SLICES = PARTS * (PART_VALUES / SLICE);
    const qint64 total = qint64{PARTS} * PART_VALUES;
    std::atomic<int> next_slice{0};
    std::atomic<qint64> done{0};
    // At least one worker, and never more than there are slices.
    const int workers = std::clamp(threads, 1, SLICES);
    // Each worker adds to its own vector, so adding needs no lock.
    std::vector<std::vector<HashPair>> found(workers);
    std::mutex mutex;
    std::condition_variable finished_one;
    int finished = 0;
    auto work = [&](int worker) {
        for (int slice = next_slice++; slice < SLICES && !is_cancelled(cancel);
             slice = next_slice++) {
            const int p = slice / (PART_VALUES / SLICE);
            const unsigned first = (slice % (PART_VALUES / SLICE)) * SLICE;
            pairs_in(p, first, first + SLICE, distance, cancel, done, found[worker]);
        }
        const std::lock_guard lock(mutex);
        ++finished;
        finished_one.notify_all();
    };
    std::vector<std::thread> pool;
    for (int worker = 0; worker < workers; ++worker) pool.emplace_back(work, worker);
    // The calling thread reports progress while it waits.
    {
        std::unique_lock lock(mutex);
        // Wakes every 100 ms to report progress; the mutex is released during the callback so that
        // finishing workers can take it.
        while (!finished_one.wait_for(lock, std::chrono::milliseconds(100),
                                      [&] { return finished == workers; })) {
            lock.unlock();
            // Capped below the total, so the full total is reported only once every worker has
            // finished.
            if (progress) progress(std::min(done.load(), total - 1), total);
            lock.lock();
        }
    }
    for (std::thread& t : pool) t.join();
    if (progress && !is_cancelled(cancel)) progress(total, total);
    std::size_t count = 0;
    for (const auto& part : found) count += part.size();
    out.reserve(count);
    for (auto& part : found) out.insert(out.end(), part.begin(), part.end());
    // Sorted by the ids so that the result does not depend on how slices were shared among
    // threads.
    std::sort(out.begin(), out.end(), [](const HashPair& a, const HashPair& b) {
        return a.a != b.a ? a.a < b.a : a.b < b.b;
    });
    return out;
}

}  // namespace orvane::library
