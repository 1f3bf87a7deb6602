// The library window over a catalogue of 1,000,000 rows, on the offscreen platform:
//   - from a filter change (typed text with its 250 ms wait skipped, a folder that holds the
//     whole catalogue, order changes) to the window painted with the new page, and to the page
//     painted with the thumbnails of its visible cards, which are all in the disk cache (warm);
//     beside the catalogue query alone for the same filters, measured in the same run;
//   - resident memory of the process with the window showing a page.
//
//   bench_gallery_window [folder]   (default <temporary folder>/orvane-bench-gallery-1m; the
//   catalogue is written
//                                    there once, which takes minutes, and used again)
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QRandomGenerator>
#include <QThreadPool>

#include "decoders/decode.h"
#include "gallery/collection_hero.h"
#include "gallery/filter_bar.h"
#include "gallery/gallery.h"
#include "gallery/gallery_model.h"
#include "gallery/photo_grid.h"
#include "library/library.h"
#include "support/median_time.h"
#include "support/synthetic_catalogue.h"
#include "theme/style_sheet.h"
#include "window_probe.h"

using namespace orvane;

namespace {

constexpr int ROWS = 1000000;
constexpr double TARGET_MS = 50;
constexpr double TARGET_MIB = 300;

// A 256 x 171 card thumbnail with grain, so that loading it costs what a photo's does.
QByteArray thumbnail_png() {
    QImage image(256, 171, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int grain = static_cast<int>(noise.bounded(24)) - 12;
            image.setPixel(
                x, y,
                qRgb(std::clamp(60 + x / 2 + grain, 0, 255), std::clamp(90 + y / 2 + grain, 0, 255),
                     std::clamp(140 + grain, 0, 255)));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts a cache file under every row of the page, as earlier visits would have left them.
int warm_cache(const gallery::GalleryModel& model, const QByteArray& png) {
    int written = 0;
    for (const library::CatalogueRow& row : model.rows) {
        QFile file(model.cache.file_of(gallery::GalleryModel::key_of(row)));
        if (file.exists()) continue;
        if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size()) ++written;
    }
    return written;
}

struct Step {
    const char* figure;
    std::function<void(gallery::FilterBar&)> change;
};

struct Timing {
    std::vector<double> reply_ms, rows_ms, thumbs_ms, query_ms, paint_ms, paints;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    decoders::initialize_decoders();
    app.setStyleSheet(theme::QSS);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/orvane-bench-gallery-1m";
    QDir().mkpath(folder);
    const QString database = folder + QStringLiteral("/biblioteca.sqlite3");
    const QString cache = folder + QStringLiteral("/miniaturas");
    {
        library::Library catalogue(database);
        bench::ensure_catalogue(catalogue, ROWS);
        catalogue.build_indexes();  // as the first scan of a large catalogue builds them
        library::Connection db = catalogue.connect();
        library::Statement add = db.prepare("INSERT OR IGNORE INTO roots(path) VALUES(?)");
        add.bind(1, bench::SYNTHETIC_ROOT);
        add.run();
    }
    const library::Library catalogue(database);
    const bench::Resident before = bench::resident_mib();

    gallery::Gallery window(nullptr, {}, database, cache);
    window.initial_import_handled = true;  // no scan of the synthetic folders, which do not exist
    window.filters->filter_timer.setInterval(0);  // typing asks for its query on the next turn
    window.resize(1280, 860);
    window.show();

    gallery::GalleryModel& model = *window.model;
    bench::Clock::time_point changed;
    bench::Clock::time_point reply, rows_painted, thumbs_painted;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                     [&] { reply = bench::Clock::now(); });
    int generation = -1;
    bool rows_seen = false;
    bench::Waiter waiter;
    bench::PaintProbe probe(&window, [&] {
        if (model.generation == generation || model.rowCount() == 0) return;
        if (!rows_seen) {
            rows_seen = true;
            rows_painted = bench::Clock::now();
        }
        if (bench::visible_cards_have_icons(window.view, &model)) {
            thumbs_painted = bench::Clock::now();
            waiter.done();
        }
    });
    // The first page, with its thumbnails (there are none on disk yet: the cards stay empty).
    const auto settle = [&] {
        waiter.reset();
        return waiter.wait(60000);
    };
    if (!settle()) {
        std::fprintf(stderr, "the first page did not arrive\n");
        return 2;
    }

    const Step steps[] = {
        {"order: name", [](gallery::FilterBar& f) { f.order->setCurrentIndex(1); }},
        {"order: size", [](gallery::FilterBar& f) { f.order->setCurrentIndex(2); }},
        {"order: capture", [](gallery::FilterBar& f) { f.order->setCurrentIndex(3); }},
        {"order: recent", [](gallery::FilterBar& f) { f.order->setCurrentIndex(0); }},
        {"text typed 'praia' (20%)", [](gallery::FilterBar& f) { f.search->setText("praia"); }},
        {"text cleared", [](gallery::FilterBar& f) { f.search->clear(); }},
        {"folder: source root (all rows)",
         [](gallery::FilterBar& f) { f.folder->setCurrentIndex(1); }},
        {"folder root + order name", [](gallery::FilterBar& f) { f.order->setCurrentIndex(1); }},
        {"folder root + order recent", [](gallery::FilterBar& f) { f.order->setCurrentIndex(0); }},
        {"folder: all again", [](gallery::FilterBar& f) { f.folder->setCurrentIndex(0); }},
        {"text typed 'img_0012' (0.1%)",
         [](gallery::FilterBar& f) { f.search->setText("img_0012"); }},
        {"text cleared again", [](gallery::FilterBar& f) { f.search->clear(); }},
    };
    constexpr int STEPS = sizeof(steps) / sizeof(steps[0]);
    if (window.filters->folder->count() < 2) {
        std::fprintf(stderr, "the folder box does not list the source root\n");
        return 2;
    }

    const QByteArray png = thumbnail_png();
    std::vector<Timing> timings(STEPS);
    constexpr int RUNS = 6;  // the first run writes the cache files and is not counted
    for (int run = 0; run < RUNS; ++run) {
        for (int i = 0; i < STEPS; ++i) {
            window.pool->waitForDone();
            model.pool->waitForDone();
            QCoreApplication::processEvents();
            model.icons.clear();  // the thumbnails come from the disk cache, not from memory
            generation = model.generation;
            rows_seen = false;
            probe.paints = 0;
            probe.paint_ms = 0;
            waiter.reset();
            changed = bench::Clock::now();
            steps[i].change(*window.filters);
            if (!waiter.wait(60000)) {
                std::fprintf(stderr, "step '%s' did not paint its page\n", steps[i].figure);
                return 2;
            }
            if (run == 0) {
                warm_cache(model, png);
                continue;
            }
            timings[i].reply_ms.push_back(bench::ms_between(changed, reply));
            timings[i].rows_ms.push_back(bench::ms_between(changed, rows_painted));
            timings[i].paint_ms.push_back(probe.paint_ms);
            timings[i].paints.push_back(probe.paints);
            timings[i].thumbs_ms.push_back(bench::ms_between(changed, thumbs_painted));
            library::QueryOptions options;
            QString problem;
            window.filters->options(0, options, problem);
            timings[i].query_ms.push_back(median_ms(1, [&] { catalogue.query(options); }));
        }
    }

    std::printf(
        "\nFilter change to painted page, 1,000,000 rows, thumbnails in the disk cache "
        "(median of %d runs; anchor: the catalogue query alone, same run)\n",
        RUNS - 1);
    std::printf("%-32s %10s %13s %16s %12s %12s %11s %10s\n", "change", "reply in", "page painted",
                "with thumbnails", "(painting)", "query alone", "ours/query", "target");
    double worst = 0;
    for (int i = 0; i < STEPS; ++i) {
        const double rows = median(timings[i].rows_ms);
        const double thumbs = median(timings[i].thumbs_ms);
        const double query = median(timings[i].query_ms);
        worst = std::max(worst, thumbs);
        std::printf(
            "%-32s %7.1f ms %10.1f ms %13.1f ms %5.1f ms/%3.0f %9.1f ms %9.2f x  < 50 ms %s\n",
            steps[i].figure, median(timings[i].reply_ms), rows, thumbs, median(timings[i].paint_ms),
            median(timings[i].paints), query, thumbs / query,
            thumbs < TARGET_MS ? "MET" : "NOT MET");
    }
    std::printf("slowest change with thumbnails: %.1f ms = %.2f x the 50 ms target\n", worst,
                worst / TARGET_MS);

    // A repaint of the grid whose visible cards all have thumbnails, as moving the mouse over the
    // cards asks for; anchor: the same viewport filled with one colour, the floor of a repaint.
    QWidget* grid = window.view->viewport();
    const double cards_ms = median_ms(41, [&] { grid->repaint(); });
    const double fill_ms = median_ms(41, [&] {
        QPixmap canvas(grid->size());
        canvas.fill(Qt::darkBlue);
    });
    std::printf(
        "\nRepaint of the grid with %d visible thumbnails: %.2f ms (a plain fill of the "
        "same area: %.2f ms; %.1f x)\n",
        [&] {
            int visible = 0;
            for (int row = 0; row < model.rowCount(); ++row)
                visible += window.view->visualRect(model.index(row)).intersects(grid->rect());
            return visible;
        }(),
        cards_ms, fill_ms, cards_ms / fill_ms);

    const double window_ms = median_ms(21, [&] { window.repaint(); });
    const double hero_ms = median_ms(21, [&] { window.hero->repaint(); });
    // The banner with a cover as large as the window's cover thumbnails.
    window.hero->image = QImage(1024, 683, QImage::Format_RGB32);
    window.hero->image.fill(Qt::darkCyan);
    const double cover_ms = median_ms(21, [&] { window.hero->repaint(); });
    std::printf(
        "Repaint of the whole window: %.2f ms; of its banner alone: %.2f ms, with a "
        "1024-pixel cover: %.2f ms\n",
        window_ms, hero_ms, cover_ms);

    const bench::Resident after = bench::resident_mib();
    std::printf("\nMemory with the window showing a page of the 1,000,000 rows\n");
    std::printf(
        "resident %.1f MiB (peak %.1f MiB); the process before the window: %.1f MiB, "
        "so the window adds %.1f MiB; %.2f x the 300 MiB target: %s\n",
        after.now, after.peak, before.now, after.now - before.now, after.now / TARGET_MIB,
        after.now < TARGET_MIB ? "MET" : "NOT MET");
    window.shutdown();
    return 0;
}
