// Peak memory while holding Right through 200 photos of 24 MP (key repeat every 33 ms).
// Anchor: the cache budget (512 MiB) plus the frames in flight (two decodes and the image shown).
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "bench_support.h"
#include "decoders/decode.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/main_window.h"

using namespace orvane;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    decoders::initialize_decoders();
    QTemporaryDir dir;
    const QString folder = bench::photo_folder(dir.path(), 6000, 4000, 200, "P");
    if (folder.isEmpty()) return 1;
    // Baseline peak before the window exists, so the printed figure covers the viewer alone.
    const double base = bench::peak_rss_mib();
    QTemporaryDir config;
    viewer::MainWindow w(std::make_unique<viewer::Settings>(config.filePath("configuracoes.ini")));
    w.show();
    w.open_path(folder);
    // Stepping starts only once the first image is current, so the initial load does not count as
    // part of holding the key.
    bench::wait_until([&] { return w.state().current() != nullptr; }, 30000);
    const double t0 = bench::now_ms();
    // 199 steps from the first photo reach the 200th. The pause turns the event loop for 33 ms
    // between steps, like key repeat.
    for (int i = 0; i < 199; ++i) {
        w.step(+1);
        bench::wait_until([] { return false; }, 33);
    }
    bench::wait_until(
        [&] {
            // Done when the current record is the last file listed.
            return w.state().current() && w.state().current()->path == w.state().files().last();
        },
        60000);
    const double held = bench::now_ms() - t0;
    // One decoded 24 MP frame at 4 bytes per pixel: 6000 x 4000 x 4 / 2^20 ≈ 91.6 MiB.
    const double frame_mib = 6000.0 * 4000 * 4 / (1 << 20);
    // Budget plus three frames: with a 512 MiB budget, 512 + 3 x 91.6 ≈ 787 MiB.
    const double anchor = viewer::CACHE_BUDGET / double(1 << 20) + 3 * frame_mib;
    std::printf(
        "holding Right through 200 photos of 24 MP (%.1f s): peak %.0f MiB above a start of %.0f "
        "MiB, "
        "cache now %.0f MiB in %d records (anchor: budget 512 MiB + 3 frames of %.0f MiB in flight "
        "= %.0f MiB)\n",
        held / 1000, bench::peak_rss_mib() - base, base,
        w.loader()->cache.total_bytes() / double(1 << 20), w.loader()->cache.count(), frame_mib,
        anchor);
    w.close();
    return 0;
}
