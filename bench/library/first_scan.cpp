// First scan of 10,000 JPEG files that carry an EXIF date and GPS position.
#include <QTemporaryDir>

#include "bench_support.h"
#include "library/library.h"

int main() {
    using namespace orvane;
    constexpr int FILES = 10000;
    QTemporaryDir dir;
    const QString tree = dir.filePath("fotos");
    bench::make_tree(tree, FILES, 250, bench::read_all(LIBRARY_BENCH_FIXTURE));

    double elapsed = 0;
    library::ScanResult result;
    {
        library::Library library(dir.filePath("biblioteca.sqlite3"));
        elapsed = bench::seconds_of([&] { result = library.scan({tree}); });
    }
    if (result.count != FILES || result.errors != 0) {
        std::fprintf(stderr, "scan gave %lld files, %lld errors\n",
                     static_cast<long long>(result.count), static_cast<long long>(result.errors));
        return 1;
    }
    const double rate = FILES / elapsed;
    bench::line(
        "first scan, 10,000 JPEGs with EXIF date+GPS", QString("%1 files/s").arg(rate, 0, 'f', 0),
        QString("%1 s for the tree").arg(elapsed, 0, 'f', 2), ">= 3000 files/s", rate >= 3000);
    return 0;
}
