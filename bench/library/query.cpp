// Query pages with their counts on a catalogue of 1,000,000 rows, each beside the 50 ms target.
#include <QDir>

#include "bench_support.h"
#include "library/library.h"
#include "library/schema.h"
#include "support/synthetic_catalogue.h"

namespace {

using namespace orvane;

}  // namespace

int main() {
    constexpr int ROWS = 1000000;
    // Writing the catalogue takes minutes: it is kept in /tmp and used again while it holds the
    // expected rows.
    const QString folder = QDir::tempPath() + "/orvane-bench-catalogue-1m";
    QDir().mkpath(folder);
    const QString file = folder + "/biblioteca.sqlite3";
    library::Library library(file);
    bench::ensure_catalogue(library, ROWS);

    struct Case {
        const char* figure;
        library::QueryOptions options;
    };
    const Case cases[] = {
        {"page+count, default order (recent)", {}},
        {"page+count, name order", {.order = "name"}},
        {"page+count, size order", {.order = "size"}},
        {"page+count, capture order", {.order = "capture"}},
        {"page+count, recent, page 3000 (last)", {.page = 3333}},
        {"page+count, text 'praia' (20%)", {.search = "praia"}},
        {"page+count, text 'img_0012' (0.1%)", {.search = "img_0012"}},
        {"page+count, text 'a' (all)", {.search = "a"}},
        {"page+count, text 'x' (none)", {.search = "x"}},
        {"page+count, text 'praia', name order", {.search = "praia", .order = "name"}},
        {"page+count, favourites", {.favorite = true}},
        {"page+count, extension png", {.ext = "png"}},
        {"page+count, with position", {.location = "gps"}},
        {"page+count, root folder (all rows)", {.folder = "/home/ana/fotos"}},
        {"page+count, root folder, name order", {.order = "name", .folder = "/home/ana/fotos"}},
        {"page+count, folder of one year (10%)", {.folder = "/home/ana/fotos/2019"}},
        {"page+count, one folder (0.1%)", {.folder = "/home/ana/fotos/2019/trabalho_0004"}},
        {"page+count, modified in 2020", {.date_from = "2020-01-01", .date_to = "2020-12-31"}},
        {"page+count, captured in 2020",
         {.date_from = "2020-01-01", .date_to = "2020-12-31", .date_field = "capture"}},
        {"page+count, 2020 + text 'img_00'",
         {.search = "img_00", .date_from = "2020-01-01", .date_to = "2020-12-31"}},
    };
    constexpr double TARGET_MS = 50;
    for (const Case& c : cases) {
        library::QueryPage page;
        library.query(c.options);  // warm the page cache
        double cpu_ms = 1e300;
        const double ms = 1000 * bench::best_of(5, [&] {
                              const double cpu_start = bench::cpu_seconds();
                              page = library.query(c.options);
                              cpu_ms = std::min(cpu_ms, 1000 * (bench::cpu_seconds() - cpu_start));
                          });
        const QString ours = QString("%1 ms (cpu %2 ms)").arg(ms, 0, 'f', 1).arg(cpu_ms, 0, 'f', 1);
        const QString anchor = QString("%1 rows, total %2; x%3 of the target")
                                   .arg(page.rows.size())
                                   .arg(page.total)
                                   .arg(ms / TARGET_MS, 0, 'f', 2);
        bench::line(c.figure, ours, anchor, "< 50 ms", ms < TARGET_MS);
    }
    return 0;
}
