// First scan of 10,000 JPEG files that carry an EXIF date and GPS position, into an empty
// catalogue: the scan as it writes by default (indexes set aside while the rows are written,
// built at the end) beside the same scan keeping every index up to date row by row, the way a
// first scan wrote before, measured in the same run and interleaved, best of three each.
//
// The first figure is the catalogue's part of the scan: the rows, the indexes, the trigram index
// and the counts of short texts (what Library::scan does before and after its walk, but the
// fingerprint step). The second is the whole Library::scan, with the fingerprint step that every
// scan ends with.
#include <QTemporaryDir>

#include "bench_support.h"
#include "library/library.h"
#include "library/scanner.h"

namespace {

using namespace orvane;

constexpr int FILES = 10000;
constexpr int RUNS = 3;
constexpr double TARGET = 10000;

struct Timing {
    double catalogue = 1e300;  // seconds, best run
    double whole = 1e300;
};

bool check(const library::ScanResult& result) {
    if (result.count == FILES && result.errors == 0) return true;
    std::fprintf(stderr, "scan gave %lld files, %lld errors\n",
                 static_cast<long long>(result.count), static_cast<long long>(result.errors));
    return false;
}

bool measure(const QString& tree, const QString& data, library::ScanIndexing indexing,
             Timing& timing) {
    library::ScanResult result;
    {
        library::Library library(data + "/catalogo.sqlite3");
        const double seconds = bench::seconds_of([&] {
            library.build_indexes();
            result = library::Scanner(library, {}, {}, indexing).run({tree});
            library.build_indexes();
        });
        if (!check(result)) return false;
        timing.catalogue = std::min(timing.catalogue, seconds);
    }
    {
        library::Library library(data + "/inteira.sqlite3");
        const double seconds =
            bench::seconds_of([&] { result = library.scan({tree}, {}, {}, indexing); });
        if (!check(result)) return false;
        timing.whole = std::min(timing.whole, seconds);
    }
    return true;
}

void report(const char* figure, double ours, double before) {
    const double rate = FILES / ours;
    const double anchor = FILES / before;
    bench::line(figure, QString("%1 files/s (%2 s)").arg(rate, 0, 'f', 0).arg(ours, 0, 'f', 2),
                QString("indexes kept up %1 files/s (x%2)")
                    .arg(anchor, 0, 'f', 0)
                    .arg(rate / anchor, 0, 'f', 2),
                ">= 10000 files/s", rate >= TARGET);
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const QString tree = dir.filePath("fotos");
    bench::make_tree(tree, FILES, 250, bench::read_all(LIBRARY_BENCH_FIXTURE));

    Timing set_aside;
    Timing kept_up;
    for (int run = 0; run < RUNS; ++run) {
        for (const auto indexing :
             {library::ScanIndexing::SetAsideWhenWorthIt, library::ScanIndexing::KeepUp}) {
            const QString data = dir.filePath(QString("dados-%1-%2").arg(run).arg(int(indexing)));
            QDir().mkpath(data);
            Timing& timing = indexing == library::ScanIndexing::KeepUp ? kept_up : set_aside;
            if (!measure(tree, data, indexing, timing)) return 1;
        }
    }
    report("first scan, 10,000 JPEGs: rows+indexes+counts", set_aside.catalogue, kept_up.catalogue);
    report("first scan, 10,000 JPEGs, with fingerprints", set_aside.whole, kept_up.whole);
    return 0;
}
