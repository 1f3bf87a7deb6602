// Rescan of 100,000 unchanged files against `find -printf '%s %T@'` over the same tree.
#include <QTemporaryDir>

#include "bench_support.h"
#include "library/library.h"

int main() {
    using namespace orvane;
    constexpr int FILES = 100000;
    QTemporaryDir dir;
    const QString tree = dir.filePath("fotos");
    // Small real photos: the first scan takes a fingerprint of each, which a file that is no
    // picture makes expensive (every decoder is tried), and the rescan reads none of them.
    bench::make_tree(tree, FILES, 500, bench::read_all(LIBRARY_BENCH_FIXTURE));

    library::Library library(dir.filePath("biblioteca.sqlite3"));
    const library::ScanResult first = library.scan({tree});
    if (first.count != FILES) {
        std::fprintf(stderr, "first scan gave %lld files\n", static_cast<long long>(first.count));
        return 1;
    }
    library::ScanResult again;
    double ours_cpu = 1e300;
    const double ours = bench::best_of(3, [&] {
        const double start = bench::cpu_seconds();
        again = library.scan({tree});
        ours_cpu = std::min(ours_cpu, bench::cpu_seconds() - start);
    });
    if (again.count != FILES) return 1;
    double find = 1e300;
    double find_cpu = 1e300;
    for (int i = 0; i < 3; ++i) {
        const double start = bench::children_cpu_seconds();
        find = std::min(find, bench::time_command("find '" + tree + "' -printf '%s %T@\\n'"));
        find_cpu = std::min(find_cpu, bench::children_cpu_seconds() - start);
    }
    bench::line("rescan, 100,000 unchanged files",
                QString("%1 s (cpu %2 s)").arg(ours, 0, 'f', 3).arg(ours_cpu, 0, 'f', 3),
                QString("find %1 s (cpu %2 s) x%3")
                    .arg(find, 0, 'f', 3)
                    .arg(find_cpu, 0, 'f', 3)
                    .arg(ours / find, 0, 'f', 2),
                "<= 3 x find", ours <= 3 * find);
    return 0;
}
