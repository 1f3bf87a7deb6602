#pragma once

// A synthetic catalogue for the benchmarks: `rows` rows in folders of 1000 under
// /home/ana/fotos/<year>/<place>_<n>, the same rows every run. Writing 1,000,000 rows takes
// minutes, so a file that already holds the expected number is used as it is.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <QDateTime>
#include <QString>

#include "library/library.h"

namespace orvane::bench {

// The folder that holds every row of the synthetic catalogue.
inline const QString SYNTHETIC_ROOT = QStringLiteral("/home/ana/fotos");

inline void fill_catalogue(const library::Library& library, int rows) {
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
        const QString folder = QString("%1/%2/%3_%4")
                                   .arg(SYNTHETIC_ROOT)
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
}

// Makes the catalogue at `library` hold exactly the synthetic rows, writing them only when the
// number present differs. The program never gathers planner statistics; neither does a catalogue
// measured here.
inline void ensure_catalogue(const library::Library& library, int rows) {
    qint64 present = 0;
    {
        library::Connection db = library.connect();
        db.execute("DROP TABLE IF EXISTS sqlite_stat1");
        library::Statement count = db.prepare("SELECT count(*) FROM images");
        if (count.step()) present = count.integer(0);
    }
    if (present == rows) {
        std::printf("(catalogue of %d rows from %s)\n", rows, qPrintable(library.path()));
        return;
    }
    {
        library::Connection db = library.connect();
        db.execute("DELETE FROM images");
    }
    const auto start = std::chrono::steady_clock::now();
    fill_catalogue(library, rows);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("(catalogue of %d rows written in %.1f s, kept in %s)\n", rows, seconds,
                qPrintable(library.path()));
}

}  // namespace orvane::bench
