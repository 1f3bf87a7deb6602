// Similar-photo search at catalogue scale: one photo's neighbours and every group, over
// synthetic fingerprints with planted groups of near copies, against a comparison of every
// fingerprint in the same run and the targets (50 ms for one photo, 10 s for every group).
#include <algorithm>
#include <random>

#include "bench_support.h"
#include "library/hash_index.h"
#include "library/perceptual_hash.h"
#include "library/similar_groups.h"

namespace {

using namespace orvane;

// `count` fingerprints; about one in ten is a near copy (1 to 8 bits flipped) of an earlier one.
std::vector<library::HashEntry> fingerprints(int count, std::size_t& planted) {
    std::mt19937_64 rng(20261218);
    std::vector<library::HashEntry> entries;
    entries.reserve(count);
    planted = 0;
    for (std::int64_t id = 1; static_cast<int>(entries.size()) < count; ++id) {
        if (entries.size() > 10 && rng() % 10 == 0) {
            std::uint64_t copy = entries[rng() % entries.size()].hash;
            const int flips = 1 + static_cast<int>(rng() % 8);
            for (int f = 0; f < flips; ++f) copy ^= std::uint64_t{1} << (rng() % 64);
            entries.push_back({copy, id});
            ++planted;
        } else {
            entries.push_back({rng(), id});
        }
    }
    return entries;
}

void run(int count) {
    std::size_t planted = 0;
    const std::vector<library::HashEntry> entries = fingerprints(count, planted);
    std::unique_ptr<library::HashIndex> index;
    const double build =
        bench::seconds_of([&] { index = std::make_unique<library::HashIndex>(entries); });
    const QString size = QString::number(count);
    constexpr int DISTANCE = 10;

    // One photo: the median over 101 photos of the index and of a comparison of all.
    std::vector<double> ours;
    std::vector<double> brute;
    std::size_t found = 0;
    for (int i = 0; i < 101; ++i) {
        const std::uint64_t hash = entries[(i * 7919) % entries.size()].hash;
        ours.push_back(bench::seconds_of([&] { found += index->near(hash, DISTANCE).size(); }));
        brute.push_back(bench::seconds_of([&] {
            std::vector<library::HashMatch> all;
            for (const library::HashEntry& e : entries) {
                const int d = library::hash_distance(hash, e.hash);
                if (d <= DISTANCE) all.push_back({e.id, d});
            }
            std::sort(all.begin(), all.end(),
                      [](const auto& a, const auto& b) { return a.distance < b.distance; });
            found -= all.size();
        }));
    }
    if (found != 0) {
        std::fprintf(stderr, "the index and the comparison of all disagree\n");
        std::exit(1);
    }
    std::nth_element(ours.begin(), ours.begin() + 50, ours.end());
    std::nth_element(brute.begin(), brute.begin() + 50, brute.end());
    const double one = ours[50] * 1000;
    bench::line(qPrintable("one photo's neighbours, " + size), QString("%1 ms").arg(one, 0, 'f', 3),
                QString("all compared %1 ms (x%2)")
                    .arg(brute[50] * 1000, 0, 'f', 3)
                    .arg(brute[50] / ours[50], 0, 'f', 1),
                "< 50 ms", one < 50);

    // Every group, with the index built, as the library manager runs it.
    std::vector<library::SimilarGroup> groups;
    const double all =
        bench::seconds_of([&] { groups = library::group_similar(index->pairs(DISTANCE)); });
    std::size_t grouped = 0;
    for (const auto& g : groups) grouped += g.ids.size() - 1;
    bench::line(qPrintable("every group, " + size),
                QString("%1 s (+%2 s index)").arg(all, 0, 'f', 2).arg(build, 0, 'f', 2),
                QString("target 10 s (x%1)").arg(10.0 / (all + build), 0, 'f', 1), "< 10 s",
                all + build < 10);
    std::printf("  %zu groups joining %zu photos beyond their first; %zu planted copies\n",
                groups.size(), grouped, planted);
}

}  // namespace

int main() {
    run(100000);
    run(1000000);
    return 0;
}
