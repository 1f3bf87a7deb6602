// Time from open_path on a folder of 10,000 images to the first image painted.
// Anchor: under 300 ms. Printed beside one decode of that image.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "bench_support.h"
#include "decoders/decode.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/window/main_window.h"

using namespace orvane;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    decoders::initialize_decoders();
    QTemporaryDir dir;
    const QString folder = bench::photo_folder(dir.path(), 4000, 3000, 10000, "IMG_");
    if (folder.isEmpty()) return 1;
    QTemporaryDir config;
    viewer::MainWindow w(std::make_unique<viewer::Settings>(config.filePath("configuracoes.ini")));
    w.show();
    // Lets the window finish its first paints before the probe is installed, so they are not
    // counted.
    bench::wait_until([] { return false; }, 200);
    bench::PaintProbe probe;
    w.canvas()->installEventFilter(&probe);
    const double t0 = bench::now_ms();
    w.open_path(folder);
    // open_path returns after listing and sorting, so this is that part of the time alone.
    const double listed = bench::now_ms() - t0;
    bench::wait_until([&] { return w.state().current() != nullptr; }, 30000);
    // Counting starts once an image is current; the next canvas paint is taken as the first one
    // showing it.
    const int before = probe.paints;
    bench::wait_until([&] { return probe.paints > before; }, 5000);
    const double painted = bench::now_ms() - t0;
    const double d0 = bench::now_ms();
    // Decoded after the timed span, with the file already read once, as a reference beside the
    // folder figure.
    const decoders::Decoded one = decoders::decode(w.state().files().first());
    const double decode_ms = bench::now_ms() - d0;
    std::printf(
        "open folder of %lld images to first painted: %.0f ms (listing and sorting %.0f ms) "
        "(anchor: < 300 ms); one decode of the first image: %.0f ms%s\n",
        (long long)w.state().files().size(), painted, listed, decode_ms,
        one.ok() ? "" : " (decode failed)");
    w.close();
    return 0;
}
