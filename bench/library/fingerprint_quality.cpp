// How well fingerprints tell the same photo from other photos, on the real photos of the shared
// sample folders: each photo against its own changed copies (recall) and against every photo of
// another subject (false matches), for our DCT fingerprint beside the two common simpler ones, an
// average hash and a difference hash, at the library's default distance and around it. SHOW=1 in
// the environment lists the pairs of different subjects found within 10 bits.

#include <functional>

#include "bench_support.h"
#include "library/perceptual_hash.h"
#include "photo_set.h"

namespace {

using namespace orvane;
using Hash = std::function<std::optional<std::uint64_t>(const QImage&)>;

// Each of 8 x 8 grey cells against their mean.
std::optional<std::uint64_t> average_hash(const QImage& image) {
    const QImage g = bench::grey(image, 8, 8);
    int sum = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sum += g.constScanLine(y)[x];
    std::uint64_t hash = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (g.constScanLine(y)[x] * 64 > sum) hash |= std::uint64_t{1} << (y * 8 + x);
    return hash;
}

// Each of 9 x 8 grey cells against its right neighbour.
std::optional<std::uint64_t> difference_hash(const QImage& image) {
    const QImage g = bench::grey(image, 9, 8);
    std::uint64_t hash = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (g.constScanLine(y)[x] > g.constScanLine(y)[x + 1])
                hash |= std::uint64_t{1} << (y * 8 + x);
    return hash;
}

}  // namespace

int main() {
    const std::vector<bench::Photo> photos = bench::real_photos(QStringLiteral(ORVANE_SHARED_DIR));
    if (photos.size() < 10) {
        std::printf("fewer than 10 photos under %s: skipped\n", ORVANE_SHARED_DIR);
        return 0;
    }
    const std::vector<bench::Change> changes = bench::everyday_changes();
    const std::vector<std::pair<const char*, Hash>> kinds = {
        {"DCT 8x8 (ours)", library::perceptual_hash},
        {"average 8x8", average_hash},
        {"difference 9x8", difference_hash},
    };
    std::printf(
        "%zu photos; recall = changed copies within the distance, false = pairs of "
        "different subjects within it\n",
        photos.size());
    for (const auto& [kind, hash] : kinds) {
        std::vector<std::uint64_t> base;
        for (const bench::Photo& p : photos) base.push_back(hash(p.image).value_or(0));
        std::vector<std::vector<int>> change_distance(changes.size());
        for (std::size_t c = 0; c < changes.size(); ++c)
            for (std::size_t i = 0; i < photos.size(); ++i) {
                const auto h = hash(changes[c].apply(photos[i].image));
                change_distance[c].push_back(h ? library::hash_distance(base[i], *h) : 64);
            }
        std::vector<int> other;
        for (std::size_t i = 0; i < photos.size(); ++i)
            for (std::size_t j = i + 1; j < photos.size(); ++j)
                if (bench::different_subjects(photos[i], photos[j])) {
                    other.push_back(library::hash_distance(base[i], base[j]));
                    if (getenv("SHOW") && other.back() <= 10)
                        std::printf("%d %s %s\n", other.back(), qPrintable(photos[i].path),
                                    qPrintable(photos[j].path));
                }
        for (int distance : {6, 8, 10, 12}) {
            QString line = QString("%1 at %2:").arg(kind, -16).arg(distance, 2);
            for (std::size_t c = 0; c < changes.size(); ++c) {
                const auto near =
                    std::count_if(change_distance[c].begin(), change_distance[c].end(),
                                  [&](int d) { return d <= distance; });
                line += QString("  %1 %2 %")
                            .arg(changes[c].name)
                            .arg(100.0 * near / photos.size(), 0, 'f', 1);
            }
            const auto falses =
                std::count_if(other.begin(), other.end(), [&](int d) { return d <= distance; });
            line += QString("  | false %1 % (%2 of %3)")
                        .arg(100.0 * falses / other.size(), 0, 'f', 2)
                        .arg(falses)
                        .arg(other.size());
            std::printf("%s\n", qPrintable(line));
        }
    }
    return 0;
}
