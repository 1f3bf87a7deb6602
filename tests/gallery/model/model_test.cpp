/*
 * Tests for GalleryModel's thumbnail pipeline: the cap on queued jobs, deliveries that bring the
 * view back, the PNG disk cache that spares decoding, dropping a stale page's work, remembering a
 * failure, the closed and suspended flags, a cache path that cannot be written, the data roles,
 * and the cache trim at creation. GatedMaker stands in for the maker: each call counts itself,
 * records the peak number of calls at once, and blocks on a condition variable while held. A test
 * can hold it, inspect pending, then release it. ModelTest installs the gated maker only after the
 * start-up work. ask_all reads every row's decoration, which is how thumbnails get requested.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "gallery/gallery_model.h"
#include "gallery/task.h"
#include "gallery_test_support.h"

namespace orvane::gallery {
namespace {

using testing::row_of;
using testing::wait_for;

// A thumbnail maker that counts its calls and can hold them until released.
struct GatedMaker {
    // mutex guards released, and released_cv is what held calls wait on. released starts true, so
    // by default no call blocks. Setting fail makes every call return a null image.
    std::mutex mutex;
    std::condition_variable released_cv;
    bool released = true;
    std::atomic<int> calls{0};
    std::atomic<int> running{0};
    // most_running keeps the highest number of calls seen running at the same time.
    std::atomic<int> most_running{0};
    bool fail = false;

    ThumbnailMaker maker() {
        return [this](const QString&, int size) {
            ++calls;
            const int now = ++running;
            // The compare-exchange loop raises most_running to now only if now is larger. On
            // failure it reloads seen: if seen is 1 and now is 2, 2 is stored; if another call
            // stored 2 first, seen becomes 2 and the loop ends.
            int seen = most_running.load();
            while (now > seen && !most_running.compare_exchange_weak(seen, now)) {
            }
            {
                std::unique_lock lock(mutex);
                // The predicate form rechecks released after each wakeup, so a spurious wakeup
                // cannot let a held call through.
                released_cv.wait(lock, [this] { return released; });
            }
            // running drops only after the gate opens, so while the gate is held, running counts
            // the calls blocked in it.
            --running;
            if (fail) return QImage();
            // The picture is size wide and size / 2 high: a request for 256 gives 256 x 128.
            QImage image(size, size / 2, QImage::Format_RGB32);
            image.fill(Qt::red);
            return image;
        };
    }
    void hold() {
        std::lock_guard lock(mutex);
        released = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        released_cv.notify_all();
    }
};

class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        model = std::make_unique<GalleryModel>(cache_dir());
        model->pool->waitForDone();  // the start-up trim
        model->maker = gate.maker();
    }
    void TearDown() override {
        // The gate opens before the model goes, so no maker call is left blocked while the model
        // is destroyed.
        gate.release();
        model.reset();
    }
    QString cache_dir() const { return dir.filePath(QStringLiteral("miniaturas")); }
    // Rows are named prefix_i.jpg with sizes 1000 + i, so each row in a page differs from every
    // other.
    QList<CatalogueRow> page(int count, const QString& prefix = QStringLiteral("foto")) {
        QList<CatalogueRow> rows;
        for (int i = 0; i < count; ++i)
            rows << row_of(dir.filePath(QStringLiteral("%1_%2.jpg").arg(prefix).arg(i)), 1000 + i);
        return rows;
    }
    // What a view does: ask every card for its picture. Returns how many have one.
    int ask_all() {
        int shown = 0;
        for (int i = 0; i < model->rowCount(); ++i)
            if (!model->data(model->index(i), Qt::DecorationRole).isNull()) ++shown;
        return shown;
    }
    int cache_files() const {
        // Only *.png files are counted, the only files the cache test below treats as cache
        // entries.
        return static_cast<int>(QDir(cache_dir()).entryList({"*.png"}, QDir::Files).size());
    }

    QTemporaryDir dir;
    GatedMaker gate;
    std::unique_ptr<GalleryModel> model;
};

TEST_F(ModelTest, PageOf300StartsAtMost48JobsAndFillsIn) {
    // While the gate is held, nothing is ready (ask_all returns 0), pending stops at MAX_PENDING,
    // and exactly two calls run at once: the model's pool runs two jobs at a time.
    gate.hold();
    model->replace(page(300));
    EXPECT_EQ(ask_all(), 0);
    EXPECT_EQ(model->pending.size(), MAX_PENDING);
    ASSERT_TRUE(wait_for([&] { return gate.running == 2; }));
    EXPECT_EQ(gate.calls, 2) << "two threads of its own";
    gate.release();
    // Every delivery announces a decoration change; the view asks again, as here.
    ASSERT_TRUE(wait_for([&] {
        // The first ask_all re-requests rows refused at the cap; the second counts the results.
        // The loop ends only when all 300 are made, each once, never more than two at a time, each
        // saved as a PNG.
        ask_all();
        return model->pending.isEmpty() && ask_all() == 300;
    }));
    EXPECT_EQ(gate.calls, 300) << "each card made once";
    EXPECT_LE(gate.most_running, 2);
    EXPECT_EQ(cache_files(), 300);
}

TEST_F(ModelTest, ViewAsksAgainForCardsRefusedAtTheLimit) {
    // 60 cards, all visible: the view's own paints ask for them, 12 beyond the limit.
    gate.hold();
    // With a 100 x 60 grid, 13 columns fit in 1300 pixels, so the 60 cards need 5 rows and all are
    // visible. The view's paints ask for all 60, 12 more than MAX_PENDING.
    model->replace(page(60));
    model->card_size = QSize(90, 50);
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setUniformItemSizes(true);
    view.setGridSize(QSize(100, 60));
    view.setModel(model.get());
    view.resize(1300, 900);
    view.show();
    // The test waits until the cap is actually full before releasing, so some requests are surely
    // refused.
    ASSERT_TRUE(wait_for([&] { return model->pending.size() == MAX_PENDING; }));
    gate.release();
    // No asking by hand here: only the announcements of the deliveries bring the view back.
    ASSERT_TRUE(wait_for([&] { return model->icons.size() == 60; }));
    EXPECT_EQ(gate.calls, 60);
    EXPECT_TRUE(model->pending.isEmpty());
}

TEST_F(ModelTest, EvictedThumbnailsComeBackFromDiskWithoutDecoding) {
    // The gate stays open. 330 rows is more than MAX_ICONS, so the memory cache must give some up
    // while every picture still gets its own PNG.
    model->replace(page(330));
    ASSERT_TRUE(wait_for([&] {
        ask_all();
        return cache_files() == 330;
    }));
    ASSERT_TRUE(wait_for([&] { return model->pending.isEmpty(); }));
    ASSERT_EQ(gate.calls, 330);
    EXPECT_EQ(model->icons.size(), MAX_ICONS);
    // Some cards were evicted from memory; scrolling back to one reads its PNG file.
    int evicted = -1;
    // The first row whose key is not in the icon cache is one that was evicted.
    for (int i = 0; i < model->rowCount() && evicted < 0; ++i)
        if (!model->icons.contains(GalleryModel::key_of(model->rows[i]).text())) evicted = i;
    ASSERT_GE(evicted, 0);
    const QModelIndex index = model->index(evicted);
    ASSERT_TRUE(wait_for([&] { return !model->data(index, Qt::DecorationRole).isNull(); }));
    EXPECT_EQ(gate.calls, 330) << "read from the disk cache, not decoded again";

    // A new model over the same folder (next start) shows them without decoding either.
    model = std::make_unique<GalleryModel>(cache_dir());
    // The new model shares the gate, so calls keeps counting from 330. Its 20 rows match the first
    // 20 of the old page, so their keys find the PNG files.
    model->maker = gate.maker();
    model->replace(page(20));
    ASSERT_TRUE(wait_for([&] { return ask_all() == 20; }));
    EXPECT_EQ(gate.calls, 330);
}

TEST_F(ModelTest, ChangedFileGetsANewThumbnail) {
    QList<CatalogueRow> rows = page(1);
    model->replace(rows);
    ASSERT_TRUE(wait_for([&] { return ask_all() == 1; }));
    // One second more in mtime gives a new key: the picture is made again and saved next to the
    // old PNG, making 2 files.
    rows[0][QStringLiteral("mtime")] = rows[0][QStringLiteral("mtime")].toLongLong() + 1;
    model->replace(rows);
    ASSERT_TRUE(wait_for([&] { return ask_all() == 1; }));
    EXPECT_EQ(gate.calls, 2);
    EXPECT_EQ(cache_files(), 2);
}

TEST_F(ModelTest, NewPageDiscardsRunningResultsAndDropsQueuedJobs) {
    gate.hold();
    model->replace(page(100, QStringLiteral("antiga")));
    ask_all();
    // Two old jobs are running and held, and the others sit queued. Replacing the page empties
    // pending at once.
    ASSERT_TRUE(wait_for([&] { return gate.running == 2; }));
    model->replace(page(3, QStringLiteral("nova")));
    EXPECT_TRUE(model->pending.isEmpty());
    gate.release();
    model->pool->waitForDone();
    // The short wait lets any delivery of the two old jobs reach the model before the icon count
    // is checked.
    QTest::qWait(50);
    EXPECT_EQ(gate.calls, 2) << "queued jobs of the old page never ran";
    EXPECT_EQ(model->icons.size(), 0) << "results of the old page are discarded";
    ASSERT_TRUE(wait_for([&] { return ask_all() == 3; }));
    // 5 = the 2 PNGs written by the old page's running jobs + the 3 of the new page.
    EXPECT_EQ(cache_files(), 5) << "the running jobs' files still serve later requests";
}

TEST_F(ModelTest, FailedThumbnailIsRememberedNotRetried) {
    gate.fail = true;
    model->replace(page(1));
    ask_all();
    // A failure is stored as an icon entry, so later asks return a null icon without calling the
    // maker again and without writing a PNG.
    ASSERT_TRUE(wait_for([&] { return model->pending.isEmpty() && model->icons.size() == 1; }));
    for (int i = 0; i < 5; ++i) {
        const QVariant decoration = model->data(model->index(0), Qt::DecorationRole);
        EXPECT_TRUE(qvariant_cast<QIcon>(decoration).isNull());
    }
    QTest::qWait(50);
    EXPECT_EQ(gate.calls, 1);
    EXPECT_EQ(cache_files(), 0);
}

TEST_F(ModelTest, ClosedOrSuspendedModelStartsNothing) {
    for (bool closed : {false, true}) {
        (closed ? model->closed : model->suspended) = true;
        model->replace(page(5));
        EXPECT_EQ(ask_all(), 0);
        EXPECT_TRUE(model->pending.isEmpty());
    }
    QTest::qWait(50);
    EXPECT_EQ(gate.calls, 0);
}

TEST_F(ModelTest, UnwritableCacheStillShowsCards) {
    // A cache path that is a file: nothing can be stored in it.
    model.reset();
    // An ordinary file stands where the cache folder should be, so no PNG can be stored. The
    // pictures must still reach the cards from memory.
    QFile blocker(dir.filePath(QStringLiteral("bloqueado")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    model = std::make_unique<GalleryModel>(blocker.fileName());
    model->maker = gate.maker();
    model->replace(page(4));
    ASSERT_TRUE(wait_for([&] {
        ask_all();
        return ask_all() == 4;
    }));
    EXPECT_EQ(gate.calls, 4);
}

// The first row is a favourite of 2516582 bytes with its ext given as "jpg".
TEST_F(ModelTest, RowDataByRole) {
    const QString path = dir.filePath(QStringLiteral("Praia.JPG"));
    QVariantMap favourite = row_of(path, 2516582, true);
    favourite[QStringLiteral("ext")] = QStringLiteral("jpg");
    model->replace({favourite, row_of(dir.filePath(QStringLiteral("b.png")), 1048576)});
    model->card_size = QSize(236, 184);
    const QModelIndex first = model->index(0);
    // The favourite marker is put before the display name. The tooltip is the path, then the size
    // in MB with two decimals, then the upper-cased extension: 2516582 / 1048576 prints as 2.40,
    // and 1048576 as 1.00.
    EXPECT_EQ(model->data(first, Qt::DisplayRole).toString(),
              QStringLiteral("[Favorita] Praia.JPG"));
    EXPECT_EQ(model->data(model->index(1), Qt::DisplayRole).toString(), QStringLiteral("b.png"));
    EXPECT_EQ(model->data(first, Qt::ToolTipRole).toString(),
              path + QStringLiteral("\n2.40 MB · JPG"));
    EXPECT_EQ(model->data(model->index(1), Qt::ToolTipRole).toString().section('\n', 1),
              QStringLiteral("1.00 MB · PNG"));
    // The size hint is card_size. Any role not handled gives an invalid value, as does a row past
    // the end. A valid parent has no rows, so the list is flat.
    EXPECT_EQ(model->data(first, Qt::SizeHintRole).toSize(), QSize(236, 184));
    EXPECT_FALSE(model->data(first, Qt::EditRole).isValid());
    EXPECT_FALSE(model->data(model->index(2), Qt::DisplayRole).isValid());
    EXPECT_EQ(model->rowCount(first), 0);
}

// Sparse files of 1 MiB each, written one second apart, oldest first.
TEST(ModelCache, TrimmedTo512MiBOldestFirstAtCreation) {
    QTemporaryDir dir;
    // 600 files of 1 MiB make 600 MiB against a 512 MiB limit, so the 88 oldest must go.
    // Four-digit names make name order the same as age order, which is why the first name left is
    // 0088.png.
    const QString cache = dir.filePath(QStringLiteral("miniaturas"));
    QDir().mkpath(cache);
    // File i is stamped start + i seconds, with start ten days back, so file 0 is the oldest.
    const QDateTime start = QDateTime::currentDateTime().addDays(-10);
    for (int i = 0; i < 600; ++i) {
        QFile file(QDir(cache).filePath(QStringLiteral("%1.png").arg(i, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(1048576));
        ASSERT_TRUE(file.setFileTime(start.addSecs(i), QFileDevice::FileModificationTime));
    }
    // Not a cache file: left alone and not counted.
    QFile other(QDir(cache).filePath(QStringLiteral("notas.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The 50 MiB text file is not a *.png. Had it been counted, 50 more PNG files would have gone.
    ASSERT_TRUE(other.resize(50 * 1048576));
    other.close();

    GalleryModel model(cache);
    // The trim runs on the model's pool, so the check waits for the pool first.
    model.pool->waitForDone();
    const QStringList left = QDir(cache).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 512);
    EXPECT_EQ(left.first(), QStringLiteral("0088.png")) << "the 88 oldest went";
    EXPECT_TRUE(QFileInfo::exists(other.fileName()));
}

}  // namespace
}  // namespace orvane::gallery
