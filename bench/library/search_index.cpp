// The search index built over a catalogue of 1,000,000 rows from an older version, in batches,
// beside the same fill in one transaction; and favourites written meanwhile, beside the busy
// timeout after which a write fails.
#include <algorithm>
#include <atomic>
#include <thread>

#include <QDir>

#include "bench_support.h"
#include "library/library.h"
#include "library/library_error.h"
#include "library/search_index.h"
#include "support/synthetic_catalogue.h"

int main() {
    using namespace orvane;
    constexpr int ROWS = 1000000;
    // The catalogue of the query benchmark, written once and kept (see query.cpp).
    const QString folder = qEnvironmentVariableIsSet("ORVANE_BENCH_CATALOGUE")
                               ? qEnvironmentVariable("ORVANE_BENCH_CATALOGUE")
                               : QDir::tempPath() + "/orvane-bench-catalogue-1m";
    QDir().mkpath(folder);
    const library::Library library(folder + "/biblioteca.sqlite3");
    bench::ensure_catalogue(library, ROWS);

    // The anchor: every row's trigrams in one transaction, as the index used to be filled.
    library::Connection db = library.connect();
    library::SearchIndex::drop(db);
    const double one_transaction = bench::seconds_of([&] {
        db.begin_write();
        db.execute(
            "CREATE VIRTUAL TABLE image_text_anchor USING fts5(name, folder, content='', "
            "tokenize='trigram case_sensitive 1');"
            "INSERT INTO image_text_anchor(rowid,name,folder) "
            "SELECT rowid,lower(name),lower(folder) FROM images");
        db.commit();
    });
    db.execute("DROP TABLE image_text_anchor");

    // The favourite's own time, without a build: its commit reaches the disk before it returns.
    const QString path = bench::SYNTHETIC_ROOT + "/2015/praia_0000/IMG_0000000.jpg";
    double alone = 0;
    for (int i = 0; i < 20; ++i)
        alone = std::max(alone, bench::seconds_of([&] { library.favorite(path, i % 2 == 0); }));

    // Ours: the batched build on a thread of its own, as a scan runs it, while a favourite is
    // written every 200 ms on this one.
    std::atomic<bool> built{false};
    double batched = 0;
    std::thread build([&] {
        library::Connection writer = library.connect();
        batched = bench::seconds_of([&] { library::SearchIndex::build(writer); });
        built = true;
    });
    double longest_wait = 0;
    int favourites = 0;
    int failures = 0;
    while (!built) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        try {
            const double wait =
                bench::seconds_of([&] { library.favorite(path, favourites % 2 == 0); });
            longest_wait = std::max(longest_wait, wait);
        } catch (const library::DatabaseError&) {
            ++failures;
        }
        ++favourites;
    }
    build.join();
    library.favorite(path, true);  // as the catalogue was

    const double ratio = batched / one_transaction;
    bench::line(
        "search index, 1,000,000 rows, in batches", QString("%1 s").arg(batched, 0, 'f', 1),
        QString("one transaction %1 s; x%2").arg(one_transaction, 0, 'f', 1).arg(ratio, 0, 'f', 2),
        "<= x1.25", ratio <= 1.25);
    bench::line("favourite during that build, longest wait",
                QString("%1 ms, %2 of %3 failed")
                    .arg(longest_wait * 1000, 0, 'f', 0)
                    .arg(failures)
                    .arg(favourites),
                QString("alone %1 ms; busy timeout %2 s; x%3")
                    .arg(alone * 1000, 0, 'f', 0)
                    .arg(library::BUSY_TIMEOUT_MS / 1000)
                    .arg(longest_wait * 1000 / library::BUSY_TIMEOUT_MS, 0, 'f', 3),
                "< 1 s, none failed", longest_wait < 1.0 && failures == 0);
    return 0;
}
