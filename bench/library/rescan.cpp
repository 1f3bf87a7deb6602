// Rescan of 100,000 unchanged files against `find -printf '%s %T@'` over the same tree.
#include <QTemporaryDir>

#include "bench_support.h"
#include "library/library.h"

int main() {
    using namespace orvane;
    constexpr int FILES = 100000;
    QTemporaryDir dir;
    const QString tree = dir.filePath("fotos");
    bench::make_tree(tree, FILES, 500, QByteArray("not really a jpeg"));

    library::Library library(dir.filePath("biblioteca.sqlite3"));
    const library::ScanResult first = library.scan({tree});
    if (first.count != FILES) {
        std::fprintf(stderr, "first scan gave %lld files\n", static_cast<long long>(first.count));
        return 1;
    }
    library::ScanResult again;
    const double ours = bench::best_of(3, [&] { again = library.scan({tree}); });
    if (again.count != FILES) return 1;
    const double find = [&] {
        double best = 1e300;
        for (int i = 0; i < 3; ++i)
            best = std::min(best, bench::time_command("find '" + tree + "' -printf '%s %T@\\n'"));
        return best;
    }();
    bench::line("rescan, 100,000 unchanged files", QString("%1 s").arg(ours, 0, 'f', 3),
                QString("find %1 s (x%2)").arg(find, 0, 'f', 3).arg(ours / find, 0, 'f', 2),
                "<= 3 x find", ours <= 3 * find);
    return 0;
}
