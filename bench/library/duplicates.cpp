// Hashing throughput of find_duplicates against sha256sum over the same candidate files.
#include <cstring>

#include <QTemporaryDir>

#include "bench_support.h"
#include "library/library.h"

// Writes eight pairs of identical 16 MiB files, each pair filled by a xorshift generator with its
// own seed, and scans them into a new catalogue. It then times find_duplicates (best of three)
// against sha256sum (best of three) over the same sixteen files. A failed write returns 2, and a
// result other than eight groups with no errors returns 1. The benchmark passes when our rate is
// at least 0.9 of sha256sum's.
int main() {
    using namespace orvane;
    constexpr int PAIRS = 8;
    constexpr qint64 SIZE = 16LL * 1024 * 1024;
    QTemporaryDir dir;
    const QString tree = dir.filePath("fotos");
    QDir().mkpath(tree);
    QStringList files;
    for (int pair = 0; pair < PAIRS; ++pair) {
        QByteArray contents(SIZE, Qt::Uninitialized);
        // A different seed for each pair gives each pair its own contents, so each pair should
        // form one duplicate group.
        std::uint32_t state = 2463534242u + pair;
        for (qint64 i = 0; i < SIZE; i += 4) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::memcpy(contents.data() + i, &state, 4);
        }
        for (const char* copy : {"a", "b"}) {
            const QString file = QString("%1/par%2_%3.jpg").arg(tree).arg(pair).arg(copy);
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(contents) != SIZE) return 2;
            // Quoted so the path stays one word in the shell command.
            files << "'" + file + "'";
        }
    }
    library::Library library(dir.filePath("biblioteca.sqlite3"));
    library.scan({tree});

    // 2 × 8 × 16 MiB = 256 MiB, the total that is hashed.
    const double megabytes = 2.0 * PAIRS * SIZE / (1024.0 * 1024.0);
    const QString command = "sha256sum " + files.join(' ');
    // The time of this first run is thrown away.
    bench::time_command(command);  // both read from the page cache
    library::DuplicateResult result;
    const double ours = bench::best_of(3, [&] { result = library.find_duplicates(); });
    if (result.groups.size() != PAIRS || result.errors != 0) {
        std::fprintf(stderr, "found %lld groups, %lld errors\n",
                     static_cast<long long>(result.groups.size()),
                     static_cast<long long>(result.errors));
        return 1;
    }
    double anchor = 1e300;
    for (int i = 0; i < 3; ++i) anchor = std::min(anchor, bench::time_command(command));
    // A ratio above 1 means find_duplicates was faster than sha256sum.
    const double ratio = anchor / ours;
    bench::line("find_duplicates hashing, 256 MiB",
                QString("%1 MiB/s").arg(megabytes / ours, 0, 'f', 0),
                QString("sha256sum %1 MiB/s (x%2)")
                    .arg(megabytes / anchor, 0, 'f', 0)
                    .arg(ratio, 0, 'f', 2),
                ">= 0.9 x sha256sum", ratio >= 0.9);
    return 0;
}
