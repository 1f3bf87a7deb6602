#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/loading/early_jpeg.h"
#include "viewer/loading/image_loader.h"
#include "viewer/loading/load_task.h"
#include "viewer/loading/preview_task.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/viewer_actions.h"
#include "viewer/window/viewer_signals.h"
#include "window_fixture.h"

using orvane::testing::wait_until;
using orvane::testing::WindowTest;
using orvane::viewer::RecordPtr;
using orvane::viewer::ViewerSignals;

namespace {

// Watches the window's decoding: the order in which decodes ran (the pool thread reports them
// as they finish) and every record that came to be on display.
class LoadingOrderTest : public WindowTest {
  protected:
    void watch() {
        QObject::connect(
            w->worker_signals(), &ViewerSignals::loaded, w->worker_signals(),
            [this](const QString& path, RecordPtr record, int) {
                const std::lock_guard<std::mutex> lock(mutex);
                ran.append(QFileInfo(path).fileName());
                if (record->ok()) decoded.append(QFileInfo(path).fileName());
            },
            Qt::DirectConnection);
        // Queued after the window's own handler, so it runs right after each arrival is handled.
        QObject::connect(
            w->worker_signals(), &ViewerSignals::loaded, w.get(),
            [this](const QString&, RecordPtr, int) {
                if (!w->state().current()) return;
                const QString name = QFileInfo(w->state().current()->path).fileName();
                if (shown.isEmpty() || shown.last() != name) shown.append(name);
                // Whatever is on display is the current entry, never one that was passed over.
                EXPECT_EQ(w->state().current()->path, w->current_path());
            },
            Qt::QueuedConnection);
    }
    // Occupies the decode pool's only thread until release().
    void hold_pool() {
        w->pool()->setMaxThreadCount(1);
        w->pool()->start([this] { gate.acquire(); });
        ASSERT_TRUE(wait_until([&] { return w->pool()->activeThreadCount() == 1; }));
    }
    void release() { gate.release(); }
    QStringList ran_so_far() {
        const std::lock_guard<std::mutex> lock(mutex);
        return ran;
    }

    std::mutex mutex;
    QStringList ran;
    QStringList decoded;  // the decodes that ran to the end, in order
    QStringList shown;
    QSemaphore gate;
};

TEST_F(LoadingOrderTest, HoldingRightShowsNoSkippedImageAndDecodesByPriority) {
    for (int i = 0; i < 12; ++i)
        copy("red.png", QString("f%1.png").arg(i, 2, 10, QChar('0')), "set");
    watch();
    hold_pool();
    w->open_path(folder("set"));   // f00 for display (priority 1), then f01, f11, f02 preloaded
    for (int i = 0; i < 5; ++i) {  // Right held down: each step preloads two ahead
        w->actions()->a_next->trigger();
        QTest::qWait(30);
    }
    EXPECT_EQ(w->state().index(), 5);
    w->go(9);  // a jump: an explicit request overtakes every queued one
    release();
    ASSERT_TRUE(shows(QDir(folder("set")).filePath("f09.png")));
    ASSERT_TRUE(wait_until(
        [&] { return w->pool()->activeThreadCount() == 0 && w->loader()->pending.isEmpty(); }));
    w->pool()->waitForDone();
    // Explicit requests by generation, newest first; then the preloads in the order asked.
    // f11, preloaded behind f00 and abandoned on the way, is asked again as f09's neighbour.
    EXPECT_EQ(ran_so_far(), (QStringList{"f09.png", "f00.png", "f01.png", "f11.png", "f02.png",
                                         "f03.png", "f04.png", "f05.png", "f06.png", "f07.png",
                                         "f10.png", "f08.png", "f11.png"}));
    // Only f09 and what lies within two entries of it were decoded to the end; the decodes of
    // the images passed over stopped at once.
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(decoded, (QStringList{"f09.png", "f07.png", "f10.png", "f08.png", "f11.png"}));
    EXPECT_EQ(shown, QStringList{"f09.png"});
}

TEST_F(LoadingOrderTest, AFileOverwrittenWhileItDecodesIsNeverShownWithItsOldPicture) {
    const QString path = QDir(folder()).filePath("photo.png");
    QImage old_picture(30, 20, QImage::Format_RGB32);
    old_picture.fill(Qt::red);
    ASSERT_TRUE(old_picture.save(path, "PNG"));
    QImage new_picture(40, 10, QImage::Format_RGB32);
    new_picture.fill(Qt::blue);

    // The file is replaced right after the decoder has read the old picture, before the task
    // reports it: exactly the moment a stamp taken after decoding would miss.
    std::atomic<bool> replaced = false;
    orvane::viewer::LoadTask::after_decode = [&](const QString& decoded) {
        if (decoded != path || replaced.exchange(true)) return;
        QSaveFile replacement(path);  // a new file renamed over the old one
        if (replacement.open(QIODevice::WriteOnly) && new_picture.save(&replacement, "PNG"))
            replacement.commit();
    };
    QStringList colours_shown;
    const QMetaObject::Connection check = QObject::connect(
        w->worker_signals(), &ViewerSignals::loaded, w.get(),
        [&](const QString&, RecordPtr, int) {
            if (w->state().current() && w->state().current()->ok())
                colours_shown.append(w->state().current()->frames.first().pixelColor(0, 0).name());
        },
        Qt::QueuedConnection);
    w->open_path(path);
    const bool new_shown = wait_until(
        [&] {
            return w->state().current() && w->state().current()->ok() &&
                   w->state().current()->frames.first().pixelColor(0, 0) == QColor(Qt::blue);
        },
        8000);
    QObject::disconnect(check);
    w->pool()->waitForDone();
    orvane::viewer::LoadTask::after_decode = nullptr;
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(new_shown) << "the old picture stayed on display after the file was replaced";
    EXPECT_FALSE(colours_shown.contains(QColor(Qt::red).name()))
        << "the old picture came on display after the file was replaced";
    EXPECT_EQ(w->state().current()->frames.first().size(), QSize(40, 10));
}

TEST_F(LoadingOrderTest, TheFirstPhotoIsPaintedFromAQuickPictureThenFromItsFullDecode) {
    const QString path = QDir(folder()).filePath("photo.jpg");
    QImage picture(3200, 2400, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    ASSERT_TRUE(picture.save(path, "JPG", 85));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(w->empty()->isVisible());
    w->loader()->set_quick_first_paint(true);
    // The full decode is asked for only once the quick picture is in, so the two never share
    // the processor; it is held here until the quick picture has been seen.
    std::atomic<bool> quick_reported = false;
    std::atomic<bool> full_before_quick = false;
    QObject::connect(
        w->worker_signals(), &ViewerSignals::loaded, w->worker_signals(),
        [&](const QString&, RecordPtr, int generation) {
            if (generation == orvane::viewer::PREVIEW_GENERATION) quick_reported = true;
        },
        Qt::DirectConnection);
    QSemaphore go_on;
    orvane::viewer::LoadTask::before_decode = [&](const QString&) {
        if (!quick_reported) full_before_quick = true;
        go_on.acquire();
    };
    w->open_path(path);
    EXPECT_FALSE(w->empty()->isVisible()) << "the welcome screen shows while the photo loads";
    const bool quick_shown =
        wait_until([&] { return w->state().current() && w->state().current()->path == path; });
    go_on.release(4);  // the full decode and the preloads, if any
    ASSERT_TRUE(quick_shown);
    EXPECT_TRUE(w->state().current()->reduced);
    EXPECT_FALSE(full_before_quick);
    EXPECT_LE(std::max(w->state().current()->frames.first().width(),
                       w->state().current()->frames.first().height()),
              int(std::max(w->canvas()->width(), w->canvas()->height()) *
                  std::max<qreal>(1.0, w->devicePixelRatioF())));
    EXPECT_FALSE(w->loader()->cache.contains(path)) << "a quick picture is never cached";

    ASSERT_TRUE(wait_until([&] { return w->state().current() && !w->state().current()->reduced; }));
    EXPECT_EQ(w->state().current()->path, path);
    EXPECT_EQ(w->state().current()->frames.first().size(), QSize(3200, 2400));
    EXPECT_EQ(w->canvas()->image().size(), QSize(3200, 2400));
    w->pool()->waitForDone();
    orvane::viewer::LoadTask::before_decode = nullptr;
}

// As the launch opens its photo: shown and opened in one go, the early decode handed over. The
// quick picture can be in before the window is exposed; the full decode must not start before
// the frame that shows that picture.
TEST_F(LoadingOrderTest, TheFullDecodeOfTheLaunchPhotoWaitsForTheFirstFrame) {
    const QString path = QDir(folder()).filePath("photo.jpg");
    QImage picture(3200, 2400, QImage::Format_RGB32);
    picture.fill(QColor(200, 90, 40));
    ASSERT_TRUE(picture.save(path, "JPG", 85));
    auto early = std::make_shared<orvane::viewer::EarlyJpeg>(path, QSize(1280, 820));
    ASSERT_TRUE(early->ready_within(std::chrono::milliseconds(5000)));
    std::atomic<bool> first_frame = false;
    std::atomic<bool> full_before_frame = false;
    QObject::connect(w.get(), &orvane::viewer::MainWindow::firstFrameShown, w.get(),
                     [&] { first_frame = true; });
    orvane::viewer::LoadTask::before_decode = [&](const QString&) {
        if (!first_frame) full_before_frame = true;
    };
    w->loader()->set_quick_first_paint(true, std::move(early));
    w->show();
    w->open_path(path);

    ASSERT_TRUE(wait_until([&] { return w->state().current() && !w->state().current()->reduced; }));
    EXPECT_TRUE(first_frame);
    EXPECT_FALSE(full_before_frame);
    EXPECT_EQ(w->canvas()->image().size(), QSize(3200, 2400));
    w->pool()->waitForDone();
    orvane::viewer::LoadTask::before_decode = nullptr;
}

// A decode whose result nobody waits for any more stops at once instead of decoding on: the
// first file's decode is held just before the decoder starts, the user moves away (a step far
// along, another folder), then the decode is let go.
struct AbandonCase {
    const char* name;
    std::function<void(orvane::viewer::MainWindow&, const QString& other_folder)> move_away;
    QStringList abandoned;     // decoded only to fail, never cached
    QStringList still_wanted;  // decoded and cached
};

void PrintTo(const AbandonCase& c, std::ostream* os) {
    *os << c.name;
}

class AbandonedDecodeTest : public LoadingOrderTest,
                            public ::testing::WithParamInterface<AbandonCase> {};

TEST_P(AbandonedDecodeTest, StopsAndLeavesTheWorkerFree) {
    const AbandonCase& c = GetParam();
    for (int i = 0; i < 8; ++i)
        copy("red.png", QString("f%1.png").arg(i, 2, 10, QChar('0')), "set");
    const QString other = copy("blue.jpg", "b.jpg", "other");
    std::mutex records_mutex;
    QHash<QString, RecordPtr> records;  // first record the decode pool produced for each name
    QObject::connect(
        w->worker_signals(), &ViewerSignals::loaded, w->worker_signals(),
        [&](const QString& path, RecordPtr record, int) {
            const std::lock_guard<std::mutex> lock(records_mutex);
            if (!records.contains(QFileInfo(path).fileName()))
                records.insert(QFileInfo(path).fileName(), record);
        },
        Qt::DirectConnection);
    QSemaphore entered;
    QSemaphore go_on;
    std::atomic<bool> held = false;
    orvane::viewer::LoadTask::before_decode = [&](const QString& path) {
        if (!path.endsWith("f00.png") || held.exchange(true)) return;
        entered.release();
        go_on.acquire();
    };
    w->pool()->setMaxThreadCount(1);
    w->open_path(folder("set"));  // f00 starts; f01, f07 and f02 wait behind it
    ASSERT_TRUE(entered.tryAcquire(1, 8000));
    c.move_away(*w, other);
    go_on.release();

    ASSERT_TRUE(wait_until(
        [&] {
            return w->pool()->activeThreadCount() == 0 && w->loader()->pending.isEmpty() &&
                   w->state().current() && w->state().current()->ok();
        },
        8000));
    w->pool()->waitForDone();
    orvane::viewer::LoadTask::before_decode = nullptr;
    const auto cached = [&](const QString& name) {
        const QStringList paths = w->loader()->cache.paths();
        return std::any_of(paths.begin(), paths.end(),
                           [&](const QString& p) { return QFileInfo(p).fileName() == name; });
    };
    const std::lock_guard<std::mutex> lock(records_mutex);
    for (const QString& name : c.abandoned) {
        ASSERT_TRUE(records.contains(name)) << name.toStdString();
        EXPECT_FALSE(records[name]->ok()) << name.toStdString() << " was decoded to the end";
        EXPECT_FALSE(cached(name)) << name.toStdString();
    }
    for (const QString& name : c.still_wanted) {
        ASSERT_TRUE(records.contains(name)) << name.toStdString();
        EXPECT_TRUE(records[name]->ok()) << name.toStdString();
        EXPECT_TRUE(cached(name)) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    MovingAway, AbandonedDecodeTest,
    ::testing::Values(
        // At f04 the wanted entries are f02 to f06: f00 and the preloads f01 and f07 are not.
        AbandonCase{"StepFarAlong",
                    [](orvane::viewer::MainWindow& w, const QString&) { w.go(4); },
                    {"f00.png", "f01.png", "f07.png"},
                    {"f02.png", "f03.png", "f04.png", "f05.png", "f06.png"}},
        AbandonCase{"AnotherFolder",
                    [](orvane::viewer::MainWindow& w, const QString& other) { w.open_path(other); },
                    {"f00.png"},  // the queued ones are dropped before they start
                    {"b.jpg"}}),
    [](const ::testing::TestParamInfo<AbandonCase>& info) { return std::string(info.param.name); });

}  // namespace
