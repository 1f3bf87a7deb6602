// Card thumbnails with an empty disk cache, on the offscreen platform: the real library window
// shows a page of 300 photos of 12 to 24 megapixels and is scrolled down as its cards fill in;
// thumbnails per second made by the window's model on its two threads, beside the same number of
// in-process vips_thumbnail calls to 256 pixels on two threads, in the same run.
//
//   bench_gallery_thumbnails [folder]   (default <temporary folder>/orvane-bench-gallery-photos;
//   the photos are
//                                        written there once and used again)
// libvips first: glib names a member "signals", which Qt makes a keyword.
#include <vips/vips.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThreadPool>

#include "decoders/decode.h"
#include "gallery/gallery.h"
#include "gallery/gallery_model.h"
#include "gallery/photo_grid.h"
#include "gallery/thumbnail_cache.h"
#include "library/library.h"
#include "theme/style_sheet.h"
#include "window_probe.h"

using namespace orvane;

namespace {

constexpr int PAGE = 300;
constexpr int ORIGINALS = 12;
constexpr double TARGET_RATIO = 0.9;

// Processor time of the whole process across all its threads, so it covers the model's pool
// threads and the two vips threads alike.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A photo-like picture: a smooth colour field with sensor grain, compressing at quality 90 to
// a few bits per pixel like a camera's JPEG.
void write_photo(const QString& path, int width, int height, int seed) {
    // Seeded from the seed, so a given seed draws the same picture on every run.
    QRandomGenerator random(static_cast<quint32>(seed));
    // A 48 x 32 grid of random colours, each channel 40 to 219, which the smooth scaling below
    // spreads into a colour field.
    QImage coarse(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < coarse.height(); ++y)
        for (int x = 0; x < coarse.width(); ++x)
            coarse.setPixel(
                x, y,
                qRgb(40 + random.bounded(180), 40 + random.bounded(180), 40 + random.bounded(180)));
    QImage image = coarse.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A second per-pixel state, derived from the seed, drives the grain without calling the
    // generator above for every pixel.
    quint32 state = static_cast<quint32>(seed) * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Three shifts and xors advance the state once per pixel.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // state % 17 lies in 0..16, so the grain runs from -8 to +8.
            const int grain = static_cast<int>(state % 17) - 8;
            const QRgb p = line[x];
            // Clamping keeps each channel in 0..255: a red of 250 with grain +8 becomes 255, not
            // 258.
            line[x] =
                qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                     std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    // A picture that cannot be written ends the run with status 2, like every other setup failure
    // here.
    if (!image.save(path, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// The page's 300 files: hard links to twelve originals of 12, 16 and 24 megapixels.
QStringList page_photos(const QString& folder) {
    // Both folders live under the given folder; mkpath leaves them alone when they exist.
    const QString originals = folder + QStringLiteral("/originais");
    const QString page = folder + QStringLiteral("/pagina");
    QDir().mkpath(originals);
    QDir().mkpath(page);
    const QSize sizes[] = {{4000, 3000}, {4896, 3264}, {6000, 4000}};
    for (int i = 0; i < ORIGINALS; ++i) {
        const QString path =
            originals + QStringLiteral("/original_%1.jpg").arg(i, 2, 10, QChar('0'));
        // Originals already on disk are kept, so only the first run pays for writing them.
        if (QFileInfo::exists(path)) continue;
        // Sizes cycle with i: 0 gives 4000 x 3000 (12 MP), 1 gives 4896 x 3264 (about 16 MP), 2
        // gives 6000 x 4000 (24 MP).
        const QSize size = sizes[i % 3];
        std::printf("(writing %s, %d x %d)\n", qPrintable(path), size.width(), size.height());
        std::fflush(stdout);
        write_photo(path, size.width(), size.height(), i + 1);
    }
    QStringList paths;
    for (int i = 0; i < PAGE; ++i) {
        // Each of the 300 links points at original i % 12: i = 7 gives foto_007.jpg linked to
        // original_07.jpg, and each original is linked 25 times.
        const QString link = page + QStringLiteral("/foto_%1.jpg").arg(i, 3, 10, QChar('0'));
        const QString target =
            originals + QStringLiteral("/original_%1.jpg").arg(i % ORIGINALS, 2, 10, QChar('0'));
        // ::link is only tried when the link is missing; a hard link needs the page folder on the
        // same file system as the originals.
        if (!QFileInfo::exists(link) && ::link(QFile::encodeName(target).constData(),
                                               QFile::encodeName(link).constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(link));
            std::exit(2);
        }
        paths << link;
    }
    return paths;
}

// One measured round: wall seconds, processor seconds and the count of thumbnails not made.
struct Round {
    double seconds = 0;
    double cpu = 0;
    int failed = 0;
};

// vips_thumbnail of every path to 256 pixels, the pixels made in memory, on two threads.
Round vips_round(const QStringList& paths) {
    // Names are encoded before the clock starts so the round times only the thumbnails.
    std::vector<QByteArray> names;
    for (const QString& path : paths) names.push_back(QFile::encodeName(path));
    // Shared cursor: each thread claims the next path with next++, so every path is thumbnailed by
    // exactly one thread, and a thread stops once the cursor passes the end.
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        for (int i = next++; i < static_cast<int>(names.size()); i = next++) {
            VipsImage* out = nullptr;
            // A width of 256 with the height option 256 fits each thumbnail inside a 256 x 256
            // box.
            if (vips_thumbnail(names[i].constData(), &out, 256, "height", 256, nullptr) != 0) {
                ++failed;
                // The error is cleared so failures do not pile up in libvips's error buffer.
                vips_error_clear();
                continue;
            }
            size_t size = 0;
            // Writing to memory makes libvips compute the pixels; until then the thumbnail is only
            // a pipeline.
            void* pixels = vips_image_write_to_memory(out, &size);
            if (!pixels) ++failed;
            g_free(pixels);
            g_object_unref(out);
        }
    };
    const double cpu = cpu_seconds();
    const bench::Clock::time_point start = bench::Clock::now();
    std::thread first(work), second(work);
    first.join();
    second.join();
    // Milliseconds divided by 1000, so both kinds of round report seconds.
    return {bench::ms_between(start, bench::Clock::now()) / 1000, cpu_seconds() - cpu,
            failed.load()};
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, since the platform is chosen at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    decoders::initialize_decoders();
    app.setStyleSheet(theme::QSS);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + "/orvane-bench-gallery-photos";
    const QStringList paths = page_photos(folder);
    double megapixels = 0;
    // Four originals each of 12, 16 and 24 MP: (48 + 64 + 96) / 12 = 17.3, printed as 17.
    for (int i = 0; i < ORIGINALS; ++i)
        megapixels += (i % 3 == 0 ? 12.0 : i % 3 == 1 ? 16.0 : 24.0);
    megapixels /= ORIGINALS;

    // A catalogue of just the page, made afresh.
    const QString data = folder + QStringLiteral("/dados");
    // Removed each run so the catalogue and the thumbnail cache under it start empty.
    QDir(data).removeRecursively();
    QDir().mkpath(data);
    const QString database = data + QStringLiteral("/biblioteca.sqlite3");
    const QString cache = data + QStringLiteral("/miniaturas");
    {
        library::Library catalogue(database);
        catalogue.configure_sources({folder + QStringLiteral("/pagina")});
        catalogue.scan({folder + QStringLiteral("/pagina")});
    }

    gallery::Gallery window(nullptr, {}, database, cache);
    window.initial_import_handled = true;
    gallery::GalleryModel& model = *window.model;
    model.suspended = true;  // no card starts before the clock does
    window.resize(1280, 860);
    window.show();
    bench::Waiter waiter;
    // Waits for the reset that brings all 300 rows; earlier resets with fewer rows are ignored.
    const QMetaObject::Connection arrival =
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] {
            if (model.rowCount() == PAGE) waiter.done();
        });
    if (!waiter.wait(60000)) {
        std::fprintf(stderr, "the page of %d photos did not arrive\n", PAGE);
        return 2;
    }
    // Disconnected so the resets of each round do not call done early.
    QObject::disconnect(arrival);
    window.pool->waitForDone();  // the banner's cover thumbnail
    QCoreApplication::processEvents();

    // As a person scrolls down while the cards fill in: after every delivery the view shows the
    // first card still waiting for its thumbnail at its top.
    bool measuring = false;
    // First row whose key has no icon in memory, or -1 once every card has one.
    const auto first_missing = [&] {
        for (int row = 0; row < model.rowCount(); ++row)
            if (!model.icons.contains(gallery::GalleryModel::key_of(model.rows[row]).text()))
                return row;
        return -1;
    };
    // Only while measuring: each delivered thumbnail either ends the round, when none is missing,
    // or scrolls the first missing card to the top.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&] {
        if (!measuring) return;
        const int row = first_missing();
        if (row < 0) {
            waiter.done();
            return;
        }
        window.view->scrollTo(model.index(row), QAbstractItemView::PositionAtTop);
    });
    const auto window_round = [&] {
        // The previous work is awaited first so no late thumbnail lands after the clears below.
        model.pool->waitForDone();
        // Both the disk cache and the in-memory icons are emptied, so every card must be made from
        // its photo.
        gallery::ThumbnailCache(cache).clear();
        model.icons.clear();
        model.suspended = false;
        window.view->scrollToTop();
        QCoreApplication::processEvents();
        measuring = true;
        // Reset before the clock starts so a done from earlier cannot end this round at once.
        waiter.reset();
        const double cpu = cpu_seconds();
        const bench::Clock::time_point start = bench::Clock::now();
        model.replace(model.rows);  // the page shown again, every card without its thumbnail
        if (!waiter.wait(600000)) {
            std::fprintf(stderr, "the cards did not fill in\n");
            std::exit(2);
        }
        Round round{bench::ms_between(start, bench::Clock::now()) / 1000, cpu_seconds() - cpu, 0};
        measuring = false;
        // Suspended again so no card work competes with the vips round that follows.
        model.suspended = true;
        for (const library::CatalogueRow& row : model.rows) {
            const QIcon* icon = model.icons.find(gallery::GalleryModel::key_of(row).text());
            // A row counts as failed when its icon is absent or null.
            if (!icon || icon->isNull()) ++round.failed;
        }
        return round;
    };

    vips_round(paths.mid(0, 4));  // libraries loaded, files read once
    std::printf(
        "\nCold-cache card thumbnails, a page of %d photos of %.0f megapixels on average "
        "(%d originals, hard links)\n",
        PAGE, megapixels, ORIGINALS);
    std::vector<Round> ours, anchor;
    // Rounds alternate window and vips so both meet the same machine conditions.
    constexpr int ROUNDS = 3;
    for (int r = 0; r < ROUNDS; ++r) {
        ours.push_back(window_round());
        anchor.push_back(vips_round(paths));
        std::printf(
            "  round %d: window %.2f s (cpu %.2f s, %d failed)   vips_thumbnail x2 %.2f s "
            "(cpu %.2f s, %d failed)\n",
            r + 1, ours.back().seconds, ours.back().cpu, ours.back().failed, anchor.back().seconds,
            anchor.back().cpu, anchor.back().failed);
        std::fflush(stdout);
    }
    // The round with the fewest wall seconds; fastest is least disturbed by other work.
    const auto best = [](const std::vector<Round>& rounds) {
        return std::min_element(
                   rounds.begin(), rounds.end(),
                   [](const Round& a, const Round& b) { return a.seconds < b.seconds; })
            ->seconds;
    };
    const auto least_cpu = [](const std::vector<Round>& rounds) {
        double cpu = 1e300;
        for (const Round& round : rounds) cpu = std::min(cpu, round.cpu);
        return cpu;
    };
    // Rate from the best round: 300 thumbnails in 20 s gives 15 per second.
    const double ours_rate = PAGE / best(ours);
    const double anchor_rate = PAGE / best(anchor);
    // Example: a window rate of 15 against 16 for vips gives 0.94, at least 0.9, so MET.
    std::printf(
        "thumbnails per second (best round): window %.1f, vips_thumbnail on 2 threads "
        "%.1f; ratio %.2f, target >= %.1f: %s\n",
        ours_rate, anchor_rate, ours_rate / anchor_rate, TARGET_RATIO,
        ours_rate / anchor_rate >= TARGET_RATIO ? "MET" : "NOT MET");
    // Processor milliseconds per thumbnail: a least round of 90 s over 300 photos gives 300 ms.
    std::printf(
        "processor time per thumbnail (least round): window %.1f ms, vips_thumbnail "
        "%.1f ms; ratio %.2f\n",
        1000 * least_cpu(ours) / PAGE, 1000 * least_cpu(anchor) / PAGE,
        least_cpu(ours) / least_cpu(anchor));
    // Shut down before returning, while the application object still exists.
    window.shutdown();
    return 0;
}
