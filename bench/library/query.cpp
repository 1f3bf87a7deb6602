// Query pages on a catalogue of 1,000,000 rows.
#include <QDateTime>
#include <QTemporaryDir>

#include "bench_support.h"
#include "library/library.h"
#include "library/schema.h"

namespace {

using namespace orvane;

void fill(const library::Library& library, int rows) {
    library::Connection db = library.connect();
    db.execute("PRAGMA cache_size=-262144");  // the whole load stays in memory until its commit
    library::Statement insert = db.prepare(
        "INSERT INTO images(path,folder,name,ext,size,mtime,favorite,seen,captured,latitude,"
        "longitude,metadata_read) VALUES(?,?,?,?,?,?,?,'1',?,?,?,1)");
    db.begin_write();
    std::uint64_t state = 88172645463325252ULL;  // xorshift: the same catalogue every run
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const qint64 start_2015 = 1420070400LL;
    const qint64 span = 10LL * 365 * 24 * 3600;
    const char* places[] = {"praia", "viagem", "aniversario", "natal", "trabalho"};
    for (int i = 0; i < rows; ++i) {
        const int folder_number = i / 1000;
        const QString folder = QString("/home/ana/fotos/%1/%2_%3")
                                   .arg(2015 + folder_number % 10)
                                   .arg(places[folder_number % 5])
                                   .arg(folder_number, 4, 10, QChar('0'));
        const QString ext = i % 10 == 0 ? "heic" : (i % 10 == 1 ? "png" : "jpg");
        const QString name = QString("IMG_%1.%2").arg(i, 7, 10, QChar('0')).arg(ext);
        const qint64 seconds = start_2015 + static_cast<qint64>(next() % span);
        insert.bind(1, folder + "/" + name).bind(2, folder).bind(3, name).bind(4, ext);
        insert.bind(5, static_cast<qint64>(1000000 + next() % 9000000));
        insert.bind(6, seconds * 1000000000LL + static_cast<qint64>(next() % 1000000000));
        insert.bind(7, i % 100 == 0 ? 1 : 0);
        if (next() % 10 < 7) {
            insert.bind(8, std::optional<QString>(
                               QDateTime::fromSecsSinceEpoch(seconds).toString("yyyy-MM-dd")));
        } else {
            insert.bind(8, std::optional<QString>());
        }
        const bool gps = next() % 10 < 3;
        insert.bind(9, gps ? std::optional<double>(-23.5) : std::nullopt);
        insert.bind(10, gps ? std::optional<double>(-46.6) : std::nullopt);
        insert.run();
    }
    db.commit();
    db.execute("ANALYZE");
}

}  // namespace

int main() {
    constexpr int ROWS = 1000000;
    QTemporaryDir dir;
    library::Library library(dir.filePath("biblioteca.sqlite3"));
    const double fill_seconds = bench::seconds_of([&] { fill(library, ROWS); });
    std::printf("(catalogue of %d rows written in %.1f s)\n", ROWS, fill_seconds);

    struct Case {
        const char* figure;
        library::QueryOptions options;
        double target_ms;  // 0: no target, the figure is printed for reference
    };
    const Case cases[] = {
        {"query page, default order (recent)", {}, 20},
        {"query page, name order", {.order = "name"}, 0},
        {"query page, text search 'praia'", {.search = "praia"}, 0},
        {"query page, folder filter (one year)", {.folder = "/home/ana/fotos/2019"}, 0},
        {"query page, folder filter (one folder)",
         {.folder = "/home/ana/fotos/2019/trabalho_0004"},
         0},
        {"query page, date range + text search",
         {.search = "img_00", .date_from = "2020-01-01", .date_to = "2020-12-31"},
         150},
    };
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
        const QString anchor = QString("%1 rows, total %2").arg(page.rows.size()).arg(page.total);
        if (c.target_ms > 0) {
            bench::line(c.figure, ours, anchor, qPrintable(QString("< %1 ms").arg(c.target_ms)),
                        ms < c.target_ms);
        } else {
            std::printf("%-44s ours: %-28s anchor: %-36s (no target)\n", c.figure, qPrintable(ours),
                        qPrintable(anchor));
        }
    }
    return 0;
}
