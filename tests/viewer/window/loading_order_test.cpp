#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include "viewer/image_loader.h"
#include "viewer/viewer_actions.h"
#include "viewer/viewer_signals.h"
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
            w->sig, &ViewerSignals::loaded, w->sig,
            [this](const QString& path, RecordPtr, int) {
                const std::lock_guard<std::mutex> lock(mutex);
                ran.append(QFileInfo(path).fileName());
            },
            Qt::DirectConnection);
        // Queued after the window's own handler, so it runs right after each arrival is handled.
        QObject::connect(
            w->sig, &ViewerSignals::loaded, w.get(),
            [this](const QString&, RecordPtr, int) {
                if (!w->current) return;
                const QString name = QFileInfo(w->current->path).fileName();
                if (shown.isEmpty() || shown.last() != name) shown.append(name);
                // Whatever is on display is the current entry, never one that was passed over.
                EXPECT_EQ(w->current->path, w->current_path());
            },
            Qt::QueuedConnection);
    }
    // Occupies the decode pool's only thread until release().
    void hold_pool() {
        w->pool->setMaxThreadCount(1);
        w->pool->start([this] { gate.acquire(); });
        ASSERT_TRUE(wait_until([&] { return w->pool->activeThreadCount() == 1; }));
    }
    void release() { gate.release(); }
    QStringList ran_so_far() {
        const std::lock_guard<std::mutex> lock(mutex);
        return ran;
    }

    std::mutex mutex;
    QStringList ran;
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
        w->actions->a_next->trigger();
        QTest::qWait(30);
    }
    EXPECT_EQ(w->index, 5);
    w->go(9);  // a jump: an explicit request overtakes every queued one
    release();
    ASSERT_TRUE(shows(QDir(folder("set")).filePath("f09.png")));
    ASSERT_TRUE(wait_until([&] { return ran_so_far().size() == 12; }));
    // Explicit requests by generation, newest first; then the preloads in the order asked.
    EXPECT_EQ(ran_so_far(),
              (QStringList{"f09.png", "f00.png", "f01.png", "f11.png", "f02.png", "f03.png",
                           "f04.png", "f05.png", "f06.png", "f07.png", "f10.png", "f08.png"}));
    EXPECT_EQ(shown, QStringList{"f09.png"});
}

TEST_F(LoadingOrderTest, AFileOverwrittenWhileItDecodesIsNeverShownWithItsOldPicture) {
    // The old picture is large enough that its decode is still running when the file is replaced.
    const QString path = QDir(folder()).filePath("photo.png");
    QImage old_picture(3000, 2000, QImage::Format_RGB32);
    old_picture.fill(Qt::red);
    ASSERT_TRUE(old_picture.save(path, "PNG", 0));
    QImage new_picture(30, 20, QImage::Format_RGB32);
    new_picture.fill(Qt::blue);

    bool replaced = false;
    RecordPtr shown_before;
    const QMetaObject::Connection check = QObject::connect(
        w->sig, &ViewerSignals::loaded, w.get(),
        [&](const QString&, RecordPtr, int) {
            // A record that comes on display after the file was replaced must be the new picture.
            if (!replaced || !w->current || w->current == shown_before || !w->current->ok()) return;
            EXPECT_NE(w->current->frames.first().pixelColor(0, 0), QColor(Qt::red))
                << "the old picture came on display after the file was replaced";
        },
        Qt::QueuedConnection);
    w->pool->setMaxThreadCount(1);
    w->open_path(path);
    ASSERT_TRUE(wait_until([&] { return w->pool->activeThreadCount() == 1; }, 2000));
    QSaveFile replacement(path);  // a new file renamed over the old one
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    ASSERT_TRUE(new_picture.save(&replacement, "PNG"));
    ASSERT_TRUE(replacement.commit());
    replaced = true;
    shown_before = w->current;

    ASSERT_TRUE(wait_until(
        [&] {
            return w->current && w->current->ok() &&
                   w->current->frames.first().pixelColor(0, 0) == QColor(Qt::blue);
        },
        20000));
    EXPECT_EQ(w->current->frames.first().size(), QSize(30, 20));
    QObject::disconnect(check);
}

}  // namespace
