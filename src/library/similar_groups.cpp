/*
 * Joins rows into groups with a union-find over the near pairs. Each id met in a pair gets a dense
 * slot, each pair links its two slots, and each slot's root then names its group. A group's
 * closest distance is the minimum over the pairs inside it, starting from 64. Ids are sorted
 * inside each group, and groups are ordered by size, then by first id.
 */
#include "library/similar_groups.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace orvane::library {

std::vector<SimilarGroup> group_similar(const std::vector<HashPair>& pairs) {
    // Union-find over the rows that appear in a pair, numbered densely.
    std::unordered_map<std::int64_t, std::size_t> slot;
    std::vector<std::int64_t> ids;
    auto slot_of = [&](std::int64_t id) {
        // A new id gets the next slot number, ids.size(), and is appended to ids, so slot i always
        // maps back to ids[i].
        const auto [it, added] = slot.try_emplace(id, ids.size());
        if (added) ids.push_back(id);
        return it->second;
    };
    std::vector<std::size_t> parent;
    auto find = [&](std::size_t x) {
        while (parent[x] != x) {
            // Path halving: each visited slot is pointed at its grandparent, which shortens later
            // finds.
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    };
    std::vector<std::pair<std::size_t, std::size_t>> links;
    links.reserve(pairs.size());
    for (const HashPair& pair : pairs) links.emplace_back(slot_of(pair.a), slot_of(pair.b));
    // parent is sized only after every pair has been slotted, because slot_of keeps growing ids
    // while the links are made.
    parent.resize(ids.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (const auto& [a, b] : links) {
        const std::size_t ra = find(a);
        const std::size_t rb = find(b);
        // The smaller root wins, so a group's root is the slot of its first-seen id; e.g. pairs
        // (7,9),(9,3) give slots 0,1,2, all ending at root 0.
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
    std::unordered_map<std::size_t, std::size_t> group_of;
    std::vector<SimilarGroup> groups;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto [it, added] = group_of.try_emplace(find(i), groups.size());
        // closest starts at 64 and is lowered by the pass over the pairs below.
        if (added) groups.push_back({{}, 64});
        groups[it->second].ids.push_back(ids[i]);
    }
    for (const HashPair& pair : pairs) {
        // After the unions both ends of a pair share one root, so pair.a alone finds its group.
        SimilarGroup& group = groups[group_of[find(slot.at(pair.a))]];
        group.closest = std::min(group.closest, pair.distance);
    }
    for (SimilarGroup& group : groups) std::sort(group.ids.begin(), group.ids.end());
    std::sort(groups.begin(), groups.end(), [](const SimilarGroup& a, const SimilarGroup& b) {
        // A group always holds at least one id, so ids[0] exists.
        return a.ids.size() != b.ids.size() ? a.ids.size() > b.ids.size() : a.ids[0] < b.ids[0];
    });
    return groups;
}

}  // namespace orvane::library
