// Time from step(+1) to the new image painted when the neighbour was preloaded.
// Anchor: under 16 ms (one frame at 60 Hz). Printed beside one decode of the same image.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "bench_support.h"
#include "decoders/decode.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/main_window.h"

using namespace orvane;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    decoders::initialize_decoders();
    QTemporaryDir dir;
    const QImage img = bench::photo(6000, 4000);  // 24 MP
    // Six copies of one 24 MP picture saved at quality 90 give the neighbours that are stepped
    // through.
    for (int i = 0; i < 6; ++i) img.save(dir.filePath(QString("p%1.jpg").arg(i)), "JPG", 90);

    QTemporaryDir config;
    viewer::MainWindow w(std::make_unique<viewer::Settings>(config.filePath("configuracoes.ini")));
    w.show();
    bench::PaintProbe probe;
    w.canvas()->installEventFilter(&probe);
    w.open_path(dir.path());
    const QStringList files = w.state().files();
    // Waits until the first image is shown and its right-hand neighbour sits in the cache.
    bench::wait_until([&] { return w.state().current() && w.loader()->cache.contains(files[1]); },
                      20000);

    double worst = 0, total = 0;
    const int rounds = 4;
    for (int r = 0; r < rounds; ++r) {
        bench::wait_until(
            [&] {
                // The neighbour index wraps modulo the file count, so the step from the last image
                // to the first is also measured with its target preloaded.
                return w.loader()->cache.contains(files[(w.state().index() + 1) % files.size()]);
            },
            20000);
        bench::wait_until([] { return false; }, 50);  // let paints of the last step settle
        const int before = probe.paints;
        const double t0 = bench::now_ms();
        // Time runs from the step call to the first canvas paint after it.
        w.step(+1);
        bench::wait_until([&] { return probe.paints > before; }, 5000);
        const double dt = bench::now_ms() - t0;
        worst = std::max(worst, dt);
        total += dt;
    }
    const double t0 = bench::now_ms();
    // A decode of the first file, timed apart, shows what the cache saved.
    const decoders::Decoded one = decoders::decode(files[0]);
    const double decode_ms = bench::now_ms() - t0;
    std::printf(
        "step to preloaded 24 MP image painted: mean %.1f ms, worst %.1f ms (anchor: < 16 ms); "
        "one decode of it: %.0f ms%s\n",
        total / rounds, worst, decode_ms, one.ok() ? "" : " (decode failed)");
    w.close();
    return 0;
}
