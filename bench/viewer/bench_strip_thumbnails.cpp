// Opening a folder of 2,000 JPEGs of 24 MP: time until every visible strip thumbnail is painted
// and time until the image on display is painted. Anchor: as many in-process vips_thumbnail
// calls (the same file, 192 pixels, one after the other as the strip's single thread works)
// as there are visible strip items; target at most 1.1 x.
// libvips (glib) first: its headers use a name Qt defines as a macro.
#include <vips/vips.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include "bench_support.h"
#include "decoders/decode.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/window/main_window.h"
#include "viewer/window/viewer_signals.h"

using namespace orvane;

namespace {

// The rows of the strip whose item is at least partly in view.
std::pair<int, int> visible_rows(viewer::ThumbStrip& strip) {
    int first = -1, last = -1;
    for (int r = 0; r < strip.count(); ++r) {
        if (!strip.visualItemRect(strip.item(r)).intersects(strip.viewport()->rect())) continue;
        if (first < 0) first = r;
        last = r;
    }
    return {first, last};
}

// Calls back on every paint of the widget it filters, before the paint.
class StripPaintWatch : public QObject {
  public:
    explicit StripPaintWatch(std::function<void()> on_paint) : on_paint_(std::move(on_paint)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) on_paint_();
        return false;
    }

  private:
    std::function<void()> on_paint_;
};

double vips_thumbnails_ms(const QString& file, int calls) {
    const QByteArray name = QFile::encodeName(file);
    const double t0 = bench::now_ms();
    for (int i = 0; i < calls; ++i) {
        VipsImage* out = nullptr;
        if (vips_thumbnail(name.constData(), &out, 192, nullptr) != 0) return -1;
        void* pixels = vips_image_write_to_memory(out, nullptr);  // pixels really made
        g_free(pixels);
        g_object_unref(out);
    }
    return bench::now_ms() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    decoders::initialize_decoders();
    QTemporaryDir dir;
    const QString folder = bench::photo_folder(dir.path(), 6000, 4000, 2000, "IMG_");
    if (folder.isEmpty()) return 1;
    const QString source = dir.filePath("source.jpg");
    QTemporaryDir config;
    viewer::MainWindow w(std::make_unique<viewer::Settings>(config.filePath("configuracoes.ini")));
    w.resize(1280, 820);
    w.show();
    bench::wait_until([] { return false; }, 300);

    // With --timeline: when each result left its worker and when the canvas painted.
    const bool timeline = argc > 1 && std::strcmp(argv[1], "--timeline") == 0;
    std::mutex events_lock;
    std::vector<std::pair<double, QString>> events;
    const auto note = [&](const QString& what) {
        const std::lock_guard lock(events_lock);
        events.emplace_back(bench::now_ms(), what);
    };
    if (timeline) {
        QObject::connect(
            w.worker_signals(), &viewer::ViewerSignals::loaded, w.worker_signals(),
            [&](const QString& path, viewer::RecordPtr, int generation) {
                note(QStringLiteral("decoded %1 (generation %2)")
                         .arg(QFileInfo(path).fileName())
                         .arg(generation));
            },
            Qt::DirectConnection);
        QObject::connect(
            w.worker_signals(), &viewer::ViewerSignals::thumb, w.worker_signals(),
            [&](const QString& path, const QImage&, int) {
                note(QStringLiteral("thumbnail %1").arg(QFileInfo(path).fileName()));
            },
            Qt::DirectConnection);
    }

    const double t0 = bench::now_ms();
    w.open_path(folder);
    const double listed_ms = bench::now_ms() - t0;
    // Every item starts with one shared placeholder icon; a thumbnail brings an icon of its own.
    const qint64 placeholder = w.strip()->item(0)->icon().cacheKey();
    double shown_ms = -1, strip_ms = -1;
    int first = -1, last = -1;
    // The first paint of the canvas that draws the opened image.
    StripPaintWatch canvas_watch([&] {
        if (shown_ms < 0 && w.state().current() && w.state().current()->ok() &&
            w.canvas()->image().cacheKey() == w.state().current()->frames.first().cacheKey())
            shown_ms = bench::now_ms() - t0;
    });
    w.canvas()->installEventFilter(&canvas_watch);
    // The strip paint that finds a thumbnail in every visible item is the one that shows them.
    StripPaintWatch watch([&] {
        if (strip_ms >= 0) return;
        std::tie(first, last) = visible_rows(*w.strip());
        bool all = first >= 0;
        for (int r = first; all && r <= last; ++r)
            all = w.strip()->item(r)->icon().cacheKey() != placeholder;
        if (all) strip_ms = bench::now_ms() - t0;
    });
    w.strip()->viewport()->installEventFilter(&watch);
    double arrived_ms = -1;  // the last visible thumbnail handed to the strip
    // How long the interface thread went without turning its event loop (a 10 ms ticker).
    double last_tick = bench::now_ms(), longest_stall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_stall = std::max(longest_stall, bench::now_ms() - last_tick);
        last_tick = bench::now_ms();
    });
    ticker.start(10);
    bench::wait_until(
        [&] {
            if (arrived_ms < 0) {
                const auto [a, b] = visible_rows(*w.strip());
                bool all = a >= 0;
                for (int r = a; all && r <= b; ++r)
                    all = w.strip()->item(r)->icon().cacheKey() != placeholder;
                if (all) arrived_ms = bench::now_ms() - t0;
            }
            return shown_ms >= 0 && strip_ms >= 0;
        },
        120000);
    const int visible = last - first + 1;
    w.close();
    if (timeline) {
        const std::lock_guard lock(events_lock);
        for (const auto& [at, what] : events)
            std::printf("%7.0f ms  %s\n", at - t0, qPrintable(what));
    }
    const double anchor = vips_thumbnails_ms(source, visible);
    std::printf(
        "open folder of 2000 JPEGs of 24 MP: %d visible strip thumbnails painted in %.0f ms = "
        "%.2f x anchor (%d in-process vips_thumbnail calls: %.0f ms; target <= 1.1 x); "
        "image on display painted at %.0f ms; last visible thumbnail arrived at %.0f ms; open_path "
        "returned at %.0f ms; longest stall of the event loop %.0f ms\n",
        visible, strip_ms, strip_ms / anchor, visible, anchor, shown_ms, arrived_ms, listed_ms,
        longest_stall);
    return 0;
}
