// Resident memory after touring a mixed folder three times, one image after the other as a user
// pressing Right would (each shown before the next step; second page of documents opened).
// Anchor: the cache budget plus 300 MiB. Real files come from the shared sample folder when
// present (argument 1 overrides it); generated big JPEGs, animations, a multi-page TIFF and a PDF
// are always added. Argument 2: the number of passes (3). Argument 3: extensions to keep, separated
// by commas (all when absent), to see which kind of file the memory goes to.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <malloc.h>

#include "bench_support.h"
#include "decoders/decode.h"
#include "tour_folder.h"
#include "viewer/browsing/page_player.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/main_window.h"

using namespace orvane;

namespace {

void print_heap(const char* label) {
    const struct mallinfo2 m = mallinfo2();
    std::printf(
        "  %s heap: in use %.0f MiB, free in arenas %.0f MiB, mmapped %.0f MiB; anonymous "
        "resident %.0f MiB\n",
        label, m.uordblks / 1048576.0, m.fordblks / 1048576.0, m.hblkhd / 1048576.0,
        bench::anon_rss_mib());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    decoders::initialize_decoders();
    const QString samples =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/shared/samples");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("tour"));
    const QStringList kinds = argc > 3 ? QString::fromLocal8Bit(argv[3]).toLower().split(
                                             QLatin1Char(','), Qt::SkipEmptyParts)
                                       : QStringList();
    const int made = bench::make_tour_folder(folder, samples, kinds);
    if (made < 0) {
        std::fprintf(stderr, "could not make the tour folder\n");
        return 1;
    }
    QTemporaryDir config;
    viewer::MainWindow w(std::make_unique<viewer::Settings>(config.filePath("configuracoes.ini")));
    w.resize(1280, 820);
    w.show();
    w.open_path(folder);
    bench::wait_until([&] { return w.state().current() != nullptr; }, 30000);
    const double start = bench::rss_mib();
    const double budget = viewer::CACHE_BUDGET / 1048576.0;
    const double anchor = budget + 300;
    std::printf("tour of %lld files (%d made or linked), start %.0f MiB resident\n",
                (long long)w.state().files().size(), made, start);
    int missed = 0;
    const int passes = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    for (int pass = 1; pass <= passes; ++pass) {
        const double t0 = bench::now_ms();
        for (int i = 0; i < w.state().files().size(); ++i) {
            w.go(i, +1);
            const QString path = w.state().files()[i];
            if (!bench::wait_until(
                    [&] { return w.state().current() && w.state().current()->path == path; },
                    30000))
                ++missed;
            if (w.state().current() && w.state().current()->page_count > 1) {
                const size_t pages = w.state().current()->pages.size();
                w.player()->go_page(+1);
                bench::wait_until([&] { return w.state().current()->pages.size() > pages; }, 10000);
            }
        }
        bench::wait_until(
            [&] { return w.loader()->pending.isEmpty() && w.pool()->activeThreadCount() == 0; },
            60000);
        bench::wait_until([] { return false; },
                          1000);  // the viewer releases freed memory when idle
        const double rss = bench::rss_mib();
        std::printf(
            "pass %d (%.1f s): resident %.0f MiB = %.2f x anchor (budget %.0f MiB + 300 MiB = "
            "%.0f MiB); cache %.0f MiB in %d records; peak %.0f MiB\n",
            pass, (bench::now_ms() - t0) / 1000, rss, rss / anchor, budget, anchor,
            w.loader()->cache.total_bytes() / 1048576.0, w.loader()->cache.count(),
            bench::peak_rss_mib());
        print_heap("after pass");
        std::fflush(stdout);
    }
    if (missed > 0) std::printf("  %d files were not shown within 30 s\n", missed);
    w.close();
    return 0;
}
