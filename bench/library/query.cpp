// Query pages with their counts on a catalogue of 1,000,000 rows, each beside the 50 ms target.
#include <QDir>

#include "bench_support.h"
#include "library/library.h"
#include "library/schema.h"
#include "library/short_texts.h"
#include "support/synthetic_catalogue.h"

namespace {

using namespace orvane;

// Tags as a photo collection has them, spread by the row id alone (so every catalogue gets the
// same): a rating on one row in five (one in 33 rejected); five cameras, one of them on 40% of
// the rows and one on 1%; eight lenses; ISO from 100 to 6400; focal lengths from 10 to 400 mm; and
// 50 keywords, the first on one row in five, the last on one in a thousand, 1 to 3 on two rows
// in three. Done once per catalogue.
void ensure_tags(const library::Library& library) {
    library::Connection db = library.connect();
    {
        library::Statement tagged =
            db.prepare("SELECT count(*) FROM (SELECT 1 FROM image_keywords LIMIT 1)");
        if (tagged.step() && tagged.integer(0) > 0) return;
    }
    const auto start = std::chrono::steady_clock::now();
    db.begin_write();
    db.execute(
        "UPDATE images SET\n"
        " rating=CASE WHEN rowid%33=0 THEN -1 WHEN rowid%5=0 THEN 1+(rowid/5)%5 ELSE 0 END,\n"
        " camera=CASE WHEN rowid%10<4 THEN 'Canon EOS R6' WHEN rowid%10<7 THEN 'NIKON D750'\n"
        "  WHEN rowid%10<9 THEN 'Apple iPhone 12' WHEN rowid%100<99 THEN 'SONY ILCE-7M3'\n"
        "  ELSE 'FUJIFILM X-T4' END,\n"
        " lens='Lente '||(rowid*7%8),\n"
        " iso=100<<((rowid/3)%7),\n"
        " focal_length=10+(rowid*13)%391,\n"
        " aperture=1.4+(rowid%10)/2.0, exposure=1.0/(1+rowid%1000), metadata_read=2");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50)\n"
        "INSERT OR IGNORE INTO keywords(id,text) SELECT i,'palavra'||i FROM n;\n"
        "UPDATE keywords SET text='praia' WHERE id=1;\n"
        "UPDATE keywords SET text='raro' WHERE id=50;");
    // Keyword k of the first choice goes to rows whose hash falls below its share.
    db.execute(
        "INSERT OR IGNORE INTO image_keywords(image,keyword)\n"
        " SELECT rowid, CASE WHEN rowid%5=0 THEN 1 WHEN rowid%1000=1 THEN 50\n"
        "  ELSE 2+(rowid*2654435761)%48 END FROM images WHERE rowid%3<>0;\n"
        "INSERT OR IGNORE INTO image_keywords(image,keyword)\n"
        " SELECT rowid, 2+(rowid*40503)%48 FROM images WHERE rowid%3=1;\n"
        "INSERT OR IGNORE INTO image_keywords(image,keyword)\n"
        " SELECT rowid, 2+(rowid*69069)%48 FROM images WHERE rowid%7=2;");
    db.commit();
    std::printf("(tags given in %.1f s)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

int main(int argc, char** argv) {
    // An argument runs only the cases whose figure contains it.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    constexpr int ROWS = 1000000;
    // Writing the catalogue takes minutes: it is kept (in ORVANE_BENCH_CATALOGUE, else in the
    // temporary folder) and used again while it holds the expected rows.
    const QString folder = qEnvironmentVariableIsSet("ORVANE_BENCH_CATALOGUE")
                               ? qEnvironmentVariable("ORVANE_BENCH_CATALOGUE")
                               : QDir::tempPath() + "/orvane-bench-catalogue-1m";
    QDir().mkpath(folder);
    const QString file = folder + "/biblioteca.sqlite3";
    const auto open_start = std::chrono::steady_clock::now();
    library::Library library(file);
    std::printf(
        "(catalogue opened in %.2f s)\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - open_start).count());
    bench::ensure_catalogue(library, ROWS);
    ensure_tags(library);

    // A letter that the synthetic names lack, given to one row in 10,000: a short text of few
    // rows. Done once per catalogue.
    {
        library::Connection db = library.connect();
        db.execute(
            "UPDATE images SET name=replace(name,'IMG_','IMG_Q'),path=replace(path,'IMG_','IMG_Q')"
            " WHERE rowid%10000=7 AND name NOT LIKE 'IMG!_Q%' ESCAPE '!'");
        if (db.changes() > 0) std::printf("(%lld rows renamed IMG_Q...)\n", db.changes());
    }

    // Indexes the catalogue lacks are built as a scan would build them, and timed.
    const double index_seconds = bench::seconds_of([&] { library.build_indexes(); });
    std::printf("(missing indexes built in %.1f s)\n", index_seconds);

    // The short texts of names and folders, counted again from nothing as at the end of a scan
    // that changed rows, against reading every name and folder once.
    const double read_seconds = bench::seconds_of([&] {
        library::Connection db = library.connect();
        library::Statement all = db.prepare("SELECT folder,name FROM images");
        qint64 bytes = 0;
        while (all.step()) bytes += all.utf8_view(0).size() + all.utf8_view(1).size();
        if (bytes == 0) std::printf("(no names)\n");
    });
    {
        library::Connection db = library.connect();
        db.execute("UPDATE image_text_changes SET counted=NULL");
    }
    const double count_seconds = bench::seconds_of([&] { library.build_indexes(); });
    bench::line("short texts counted (scan's thread)",
                QString("%1 s").arg(count_seconds, 0, 'f', 2),
                QString("reading names and folders %1 s; x%2")
                    .arg(read_seconds, 0, 'f', 2)
                    .arg(count_seconds / read_seconds, 0, 'f', 1),
                "off the interface thread", true);

    // A write between two runs makes every count be made again, as it is for the first page of
    // a filter; a case whose count is kept reads the page after one of the same filter.
    struct Case {
        const char* figure;
        library::QueryOptions options;
        bool count_kept = false;
        enum class Writes {
            None,
            Scan,            // a scan has written rows since the short texts were counted
            LongScan,        // a scan has written more rows than the log of changes holds
            LongScanUnkept,  // the same, without taking the log into the counts as it wrote
            Uncounted,  // never counted (a catalogue of an older version, before its next scan)
        } writes = Writes::None;
        // The page before is read first, as the gallery steps from page to page.
        bool stepped = false;
    };
    using Writes = Case::Writes;
    const Case cases[] = {
        {"page+count, default order (recent)", {}},
        {"page+count, name order", {.order = "name"}},
        {"page+count, size order", {.order = "size"}},
        {"page+count, capture order", {.order = "capture"}},
        {"page+count, recent, page 1666 (middle)", {.page = 1666}},
        {"next page, recent, page 1666 from 1665", {.page = 1666}, true, Writes::None, true},
        {"next page, name order, page 1666 from 1665",
         {.order = "name", .page = 1666},
         true,
         Writes::None,
         true},
        {"next page, capture order, page 1666 from 1665",
         {.order = "capture", .page = 1666},
         true,
         Writes::None,
         true},
        {"page+count, recent, page 3333 (last)", {.page = 3333}},
        {"page+count, name order, last page", {.order = "name", .page = 3333}},
        {"page+count, size order, last page", {.order = "size", .page = 3333}},
        {"page+count, capture order, last page", {.order = "capture", .page = 3333}},
        {"page+count, text 'praia' (20%)", {.search = "praia"}},
        {"page+count, text 'img_0012' (0.1%)", {.search = "img_0012"}},
        {"page+count, text 'img' (all)", {.search = "img"}},
        {"page+count, text 'a' (all)", {.search = "a"}},
        {"page+count, text 'pn' (10%)", {.search = "pn"}},
        {"page+count, text 'x' (none)", {.search = "x"}},
        {"page+count, text 'q' (0.01%)", {.search = "q"}},
        {"page+count, text '_q' (0.01%), name order", {.search = "_q", .order = "name"}},
        {"page+count, text 'praia', name order", {.search = "praia", .order = "name"}},
        {"page+count, favourites", {.favorite = true}},
        {"page+count, extension png", {.ext = "png"}},
        {"page+count, with position", {.location = "gps"}},
        {"page+count, without position", {.location = "no-gps"}},
        {"page+count, favourites, name order", {.favorite = true, .order = "name"}},
        {"page+count, root folder (all rows)", {.folder = "/home/ana/fotos"}},
        {"page+count, root folder, name order", {.order = "name", .folder = "/home/ana/fotos"}},
        {"page+count, root folder, size order", {.order = "size", .folder = "/home/ana/fotos"}},
        {"page+count, root folder, capture order",
         {.order = "capture", .folder = "/home/ana/fotos"}},
        {"page+count, root folder, last page", {.page = 3333, .folder = "/home/ana/fotos"}},
        {"page+count, folder of one year (10%)", {.folder = "/home/ana/fotos/2019"}},
        {"page+count, one folder (0.1%)", {.folder = "/home/ana/fotos/2019/trabalho_0004"}},
        {"page+count, modified in 2020", {.date_from = "2020-01-01", .date_to = "2020-12-31"}},
        {"page+count, captured in 2020",
         {.date_from = "2020-01-01", .date_to = "2020-12-31", .date_field = "capture"}},
        {"page+count, captured in 2020, name order",
         {.order = "name",
          .date_from = "2020-01-01",
          .date_to = "2020-12-31",
          .date_field = "capture"}},
        {"page+count, captured in 2020, page 200 (last)",
         {.page = 234,
          .date_from = "2020-01-01",
          .date_to = "2020-12-31",
          .date_field = "capture"}},
        {"page+count, modified in 2020, capture order",
         {.order = "capture", .date_from = "2020-01-01", .date_to = "2020-12-31"}},
        {"page+count, 2020 + text 'img_00'",
         {.search = "img_00", .date_from = "2020-01-01", .date_to = "2020-12-31"}},
        {"next page, count kept, text 'a'", {.search = "a", .page = 1}, true},
        {"next page, count kept, text 'x'", {.search = "x", .page = 1}, true},
        {"next page, count kept, text 'pn'", {.search = "pn", .page = 1}, true},
        {"next page, count kept, text 'praia'", {.search = "praia", .page = 1}, true},
        {"next page, count kept, modified in 2020",
         {.page = 1, .date_from = "2020-01-01", .date_to = "2020-12-31"},
         true},
        {"page+count, 3 stars or more", {.min_rating = 3}},
        {"page+count, rejected", {.rejected = true}},
        {"page+count, 1 star or more, name order, last page",
         {.order = "name", .page = 646, .min_rating = 1}},
        {"page+count, keyword 'praia' (20%)", {.keywords = {"praia"}}},
        {"page+count, keyword 'praia', page 300", {.page = 300, .keywords = {"praia"}}},
        {"page+count, keyword 'praia', size order, last page",
         {.order = "size", .page = 444, .keywords = {"praia"}}},
        {"page+count, keyword 'raro' (0.1%)", {.keywords = {"raro"}}},
        {"page+count, keywords 'raro' or 'palavra7'", {.keywords = {"raro", "palavra7"}}},
        {"page+count, camera (40%)", {.camera = "Canon EOS R6"}},
        {"page+count, camera (40%), capture order, middle",
         {.order = "capture", .page = 666, .camera = "Canon EOS R6"}},
        {"page+count, camera (1%)", {.camera = "FUJIFILM X-T4"}},
        {"page+count, lens (12%)", {.lens = "Lente 3"}},
        {"page+count, ISO 800 to 3200", {.iso_min = 800, .iso_max = 3200}},
        {"page+count, focal length 70 to 200 mm", {.focal_min = 70, .focal_max = 200}},
        {"page+count, focal length up to 12 mm, name order", {.order = "name", .focal_max = 12}},
        {"page+count, camera + 3 stars, name order",
         {.order = "name", .min_rating = 3, .camera = "NIKON D750"}},
        {"page+count, keyword 'praia' + modified in 2020",
         {.date_from = "2020-01-01", .date_to = "2020-12-31", .keywords = {"praia"}}},
        {"page+count, text 'praia' + keyword 'raro'", {.search = "praia", .keywords = {"raro"}}},
        {"page+count, favourites + keyword 'palavra9'",
         {.favorite = true, .keywords = {"palavra9"}}},
        {"page+count, folder of one year + lens, last page",
         {.page = 40, .folder = "/home/ana/fotos/2019", .lens = "Lente 5"}},
        {"page+count, rejected + camera (1%)", {.rejected = true, .camera = "FUJIFILM X-T4"}},
        {"page+count, every tag filter",
         {.min_rating = 1,
          .keywords = {"praia", "palavra9"},
          .camera = "Canon EOS R6",
          .lens = "Lente 2",
          .iso_min = 200,
          .iso_max = 3200,
          .focal_min = 20,
          .focal_max = 300}},
        {"next page, camera (40%), name order, page 1000 from 999",
         {.order = "name", .page = 1000, .camera = "Canon EOS R6"},
         true,
         Writes::None,
         true},
        {"next page, count kept, keyword 'praia'", {.page = 1, .keywords = {"praia"}}, true},
        {"page+count, text 'a', during a scan", {.search = "a"}, false, Writes::Scan},
        {"page+count, text 'x', during a scan", {.search = "x"}, false, Writes::Scan},
        {"page+count, text 'q', during a scan", {.search = "q"}, false, Writes::Scan},
        {"page+count, text 'pn', during a scan", {.search = "pn"}, false, Writes::Scan},
        {"page+count, text 'a', 20,000 rows into a scan", {.search = "a"}, false, Writes::LongScan},
        {"page+count, text 'q', 20,000 rows into a scan", {.search = "q"}, false, Writes::LongScan},
        {"page+count, text 'img', 20,000 rows into a scan",
         {.search = "img"},
         false,
         Writes::LongScan},
        {"page+count, text 'a', 20,000 rows, log outgrown",
         {.search = "a"},
         false,
         Writes::LongScanUnkept},
        {"page+count, text 'a', never counted", {.search = "a"}, false, Writes::Uncounted},
        {"page+count, text 'q', never counted", {.search = "q"}, false, Writes::Uncounted},
    };
    // New rows as a scan writes them: `batches` batches of 250 copies of existing rows in a new
    // folder, each batch in its transaction, which first takes the log of changes into the
    // counts of short texts when `keep_up` (as the scanner does).
    auto write_new_rows = [&](int batches, bool keep_up) {
        library::Connection db = library.connect();
        for (int batch = 0; batch < batches; ++batch) {
            db.begin_write();
            if (keep_up) library::ShortTexts::keep_up(db);
            db.execute(QStringLiteral(
                           "INSERT INTO images(path,folder,name,ext,size,mtime,seen)"
                           " SELECT replace(path,'/home/ana/fotos/','/home/ana/novas/'),"
                           " replace(folder,'/home/ana/fotos/','/home/ana/novas/'),name,ext,size,"
                           "mtime,'2' FROM images WHERE rowid>%1 AND rowid<=%2")
                           .arg(batch * 250 + 5)
                           .arg(batch * 250 + 255)
                           .toUtf8()
                           .constData());
            db.commit();
        }
    };
    // What a scan writes between two countings of the short texts: 4,000 new rows in batches
    // (one of them holding the rare letter), and 1,000 rows renamed.
    auto write_as_a_scan = [&] {
        write_new_rows(16, false);
        library::Connection db = library.connect();
        db.execute(
            "UPDATE images SET name='novo_'||name,path=folder||'/novo_'||name"
            " WHERE rowid BETWEEN 500000 AND 500999");
    };
    // What a first scan writes past the log's limit: 20,000 new rows (one in 10,000 holding the
    // rare letter).
    auto write_as_a_long_scan = [&](bool keep_up) { write_new_rows(80, keep_up); };
    auto undo_scan_writes = [&] {
        {
            library::Connection db = library.connect();
            db.execute("DELETE FROM images WHERE folder LIKE '/home/ana/novas/%'");
            db.execute(
                "UPDATE images SET name=substr(name,6),path=folder||'/'||substr(name,6)"
                " WHERE rowid BETWEEN 500000 AND 500999 AND name LIKE 'novo!_%' ESCAPE '!'");
        }
        library.build_indexes();
    };
    auto forget_short_texts = [&](bool forget) {
        library::Connection db = library.connect();
        db.execute(forget ? "UPDATE image_text_changes SET counted=NULL"
                          : "UPDATE image_text_changes SET counted=count");
    };
    // What taking the log in costs the scan: its 20,000 rows written with and without it.
    if (QString("short texts kept up").contains(only)) {
        const double plain = bench::seconds_of([&] { write_as_a_long_scan(false); });
        undo_scan_writes();
        const double kept_up = bench::seconds_of([&] { write_as_a_long_scan(true); });
        undo_scan_writes();
        bench::line("short texts kept up, 20,000 rows (scan)",
                    QString("%1 s").arg(kept_up, 0, 'f', 2),
                    QString("the same writes alone %1 s").arg(plain, 0, 'f', 2),
                    "off the interface thread", true);
    }
    auto forget_counts = [&] {
        library::Connection db = library.connect();
        db.execute(
            "UPDATE images SET favorite=favorite WHERE rowid=(SELECT max(rowid) FROM images)");
    };
    constexpr double TARGET_MS = 50;
    for (const Case& c : cases) {
        if (!QString::fromUtf8(c.figure).contains(only)) continue;
        if (c.writes == Writes::Scan) write_as_a_scan();
        if (c.writes == Writes::LongScan) write_as_a_long_scan(true);
        if (c.writes == Writes::LongScanUnkept) write_as_a_long_scan(false);
        if (c.writes == Writes::Uncounted) forget_short_texts(true);
        library::QueryPage page;
        library::QueryOptions first_page = c.options;
        first_page.page = 0;
        library.query(first_page);  // warms the file cache; keeps the count of the filter
        library::QueryOptions page_before = c.options;
        page_before.page = c.options.page - 1;
        double cpu_ms = 1e300;
        double ms = 1e300;
        for (int run = 0; run < 5; ++run) {
            if (!c.count_kept) forget_counts();
            if (c.stepped) library.query(page_before);
            const double cpu_start = bench::cpu_seconds();
            ms = std::min(ms, 1000 * bench::seconds_of([&] { page = library.query(c.options); }));
            cpu_ms = std::min(cpu_ms, 1000 * (bench::cpu_seconds() - cpu_start));
        }
        const QString ours = QString("%1 ms (cpu %2 ms)").arg(ms, 0, 'f', 1).arg(cpu_ms, 0, 'f', 1);
        const QString anchor = QString("%1 rows, total %2; x%3 of the target")
                                   .arg(page.rows.size())
                                   .arg(page.total)
                                   .arg(ms / TARGET_MS, 0, 'f', 2);
        bench::line(c.figure, ours, anchor, "< 50 ms", ms < TARGET_MS);
        if (c.writes == Writes::Scan || c.writes == Writes::LongScan ||
            c.writes == Writes::LongScanUnkept)
            undo_scan_writes();
        if (c.writes == Writes::Uncounted) forget_short_texts(false);
    }
    return 0;
}
