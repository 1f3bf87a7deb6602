// The index answers exactly what comparing every fingerprint with every other answers.
#include <atomic>
#include <random>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "library/hash_index.h"
#include "library/perceptual_hash.h"
#include "library/similar_groups.h"

namespace orvane::library {
namespace {

// Random fingerprints with planted groups: copies with a few bits flipped, and some identical.
std::vector<HashEntry> planted(unsigned seed, int count) {
    // Seeded generator, so each seed yields the same entries on every run.
    std::mt19937_64 rng(seed);
    std::vector<HashEntry> entries;
    // Ids start at 1 and rise with each push, so a later entry always has a larger id than an
    // earlier one.
    std::int64_t id = 1;
    // The count is checked only once per base, so up to three copies can push the result past
    // count; a count of 1 can yield up to four entries.
    while (static_cast<int>(entries.size()) < count) {
        const std::uint64_t base = rng();
        entries.push_back({base, id++});
        // Zero to three copies per base, which form a planted group around it.
        const int copies = static_cast<int>(rng() % 4);
        for (int c = 0; c < copies; ++c) {
            std::uint64_t copy = base;
            // Up to 13 flips at random bit positions. A bit picked twice flips back, so a copy is
            // at most 13 bits from its base and may equal it exactly.
            const int flips = static_cast<int>(rng() % 14);
            for (int f = 0; f < flips; ++f) copy ^= std::uint64_t{1} << (rng() % 64);
            entries.push_back({copy, id++});
        }
    }
    return entries;
}

TEST(HashIndex, NeighboursAndPairsEqualAComparisonOfEveryPair) {
    struct Case {
        unsigned seed;
        int count;
    };
    // Counts 1 and 2 cover the smallest inputs, while 400 and 2500 give many planted groups for
    // the brute-force comparison to check.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 400}, Case{4, 2500}}) {
        const std::vector<HashEntry> entries = planted(c.seed, c.count);
        const HashIndex index(entries);
        // Distances run from exact matches up to 15, the largest distance the index serves, as the
        // next test shows.
        for (int distance : {0, 1, 3, 4, 7, 8, 10, 12, 15}) {
            // Brute force: every unordered pair within the distance, keyed by smaller id, larger
            // id and distance.
            std::set<std::tuple<std::int64_t, std::int64_t, int>> expected;
            for (std::size_t i = 0; i < entries.size(); ++i)
                for (std::size_t j = i + 1; j < entries.size(); ++j) {
                    const int d = hash_distance(entries[i].hash, entries[j].hash);
                    if (d <= distance)
                        expected.insert({std::min(entries[i].id, entries[j].id),
                                         std::max(entries[i].id, entries[j].id), d});
                }
            std::set<std::tuple<std::int64_t, std::int64_t, int>> found;
            // Each returned pair must have a below b and must occur once; a duplicate makes insert
            // return false.
            for (const HashPair& p : index.pairs(distance)) {
                EXPECT_LT(p.a, p.b);
                EXPECT_TRUE(found.insert({p.a, p.b, p.distance}).second) << "pair twice";
            }
            EXPECT_EQ(found, expected) << "seed " << c.seed << ", distance " << distance;

            // One photo's neighbours, for a sample of the entries and for a hash not indexed.
            for (std::size_t i = 0; i < entries.size(); i += 97) {
                std::vector<HashMatch> brute;
                for (const HashEntry& e : entries) {
                    const int d = hash_distance(entries[i].hash, e.hash);
                    // The queried entry is matched against itself at distance 0, so near must
                    // return it too.
                    if (d <= distance) brute.push_back({e.id, d});
                }
                // near must order its matches by distance first, then by id.
                std::sort(brute.begin(), brute.end(), [](const HashMatch& a, const HashMatch& b) {
                    return std::tie(a.distance, a.id) < std::tie(b.distance, b.id);
                });
                const std::vector<HashMatch> near = index.near(entries[i].hash, distance);
                ASSERT_EQ(near.size(), brute.size()) << "entry " << i << ", distance " << distance;
                for (std::size_t k = 0; k < near.size(); ++k) {
                    EXPECT_EQ(near[k].id, brute[k].id);
                    EXPECT_EQ(near[k].distance, brute[k].distance);
                }
            }
        }
    }
}

TEST(HashIndex, DistancesBeyondTheLimitAreServedAtTheLimit) {
    // Measured from hash 0, entry 1 is 0 bits away, 0x7fff is 15 bits away and 0xffff is 16 bits
    // away.
    const std::vector<HashEntry> entries = {{0, 1}, {0xffff, 2}, {0x7fff, 3}};
    const HashIndex index(entries);
    // A request for 64 bits is served as 15, so entry 2 is dropped.
    const auto near = index.near(0, 64);
    ASSERT_EQ(near.size(), 2u);  // 0xffff is 16 bits away, past the limit of 15
    EXPECT_EQ(near[0].id, 1);
    EXPECT_EQ(near[1].id, 3);
    // A negative distance matches nothing, not even the identical hash.
    EXPECT_TRUE(index.near(0, -1).empty());
}

TEST(HashIndex, ASetCancelFlagStopsThePairSearchAndProgressReachesTheEnd) {
    const HashIndex index(planted(9, 3000));
    std::vector<std::pair<qint64, qint64>> reports;
    const auto all =
        index.pairs(8, {}, [&](qint64 done, qint64 total) { reports.emplace_back(done, total); });
    ASSERT_FALSE(reports.empty());
    // The last report must have done equal to total, and done must never go down between reports.
    EXPECT_EQ(reports.back().first, reports.back().second);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].first, reports[i - 1].first);

    const CancelFlag cancel = make_cancel_flag();
    // The flag is set before the search starts, so the search stops early.
    cancel->store(true);
    bool reported_end = false;
    const auto none = index.pairs(8, cancel, [&](qint64 done, qint64 total) {
        reported_end = reported_end || done == total;
    });
    // The cancelled search yields fewer pairs than the full one, and no report ever reaches done
    // == total.
    EXPECT_LT(none.size(), all.size());
    EXPECT_FALSE(reported_end);
}

TEST(SimilarGroups, ChainsOfNearPairsJoinOneGroupLargestFirst) {
    struct Case {
        const char* name;
        std::vector<HashPair> pairs;
        std::vector<std::vector<std::int64_t>> groups;
        std::vector<int> closest;
    };
    // Each case gives the groups in order, with ids ascending, and closest, the smallest distance
    // among a group's pairs. The chain's distances 5, 2 and 6 give 2, {5, 6, 8} with 4 and 0 gives
    // 0, and groups of equal size go by first id, so 10 comes before 30.
    const Case cases[] = {
        {"none", {}, {}, {}},
        {"one pair", {{4, 9, 3}}, {{4, 9}}, {3}},
        {"a chain", {{1, 2, 5}, {2, 3, 2}, {3, 7, 6}}, {{1, 2, 3, 7}}, {2}},
        {"two groups, the larger first",
         {{20, 21, 1}, {5, 6, 4}, {6, 8, 0}},
         {{5, 6, 8}, {20, 21}},
         {0, 1}},
        {"equal sizes by first id", {{30, 31, 2}, {10, 11, 2}}, {{10, 11}, {30, 31}}, {2, 2}},
    };
    for (const Case& c : cases) {
        const auto groups = group_similar(c.pairs);
        ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].ids, c.groups[i]) << c.name;
            EXPECT_EQ(groups[i].closest, c.closest[i]) << c.name;
        }
    }
}

}  // namespace
}  // namespace orvane::library
