#include "gallery_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QThreadPool>

#include "gallery/gallery_model.h"
#include "gallery/scan_control.h"
#include "gallery_test_support.h"
#include "library/library.h"
#include "library/path_forms.h"

namespace orvane::testing {

void GalleryTest::SetUp() {
    ASSERT_TRUE(scratch.isValid());
    QDir().mkpath(home(QStringLiteral("Pictures")));
    home_guard = std::make_unique<EnvGuard>("HOME", home().toUtf8());
    config_guard =
        std::make_unique<EnvGuard>("XDG_CONFIG_HOME", home(QStringLiteral(".config")).toUtf8());
}

void GalleryTest::TearDown() {
    if (g) g->shutdown();
    g.reset();
    config_guard.reset();
    home_guard.reset();
}

QString GalleryTest::home(const QString& sub) const {
    const QString base = library::photo_root(scratch.path()) + QStringLiteral("/home");
    return sub.isEmpty() ? base : base + QLatin1Char('/') + sub;
}

QStringList GalleryTest::make_photos(const QString& folder, const QString& stem, int count,
                                     const QString& ext) {
    static QByteArray jpeg;
    if (jpeg.isEmpty()) {
        const QString first = write_photo(scratch.filePath(QStringLiteral("modelo.jpg")));
        QFile file(first);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        jpeg = file.readAll();
    }
    QDir().mkpath(home(folder));
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path =
            home(folder) +
            QStringLiteral("/%1_%2.%3").arg(stem).arg(i, 4, 10, QLatin1Char('0')).arg(ext);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A different tail per file, so that no two files are identical.
        file.write(jpeg + QByteArray::number(i) + stem.toUtf8());
        paths << path;
    }
    return paths;
}

void GalleryTest::catalogue(const QStringList& folders) {
    library::Library library(database());
    QStringList roots;
    for (const QString& folder : folders) roots << home(folder);
    library.configure_sources(roots);
    library.scan(roots);
}

void GalleryTest::open_gallery(bool wait) {
    g = std::make_unique<gallery::Gallery>(nullptr, gallery::GalleryHooks{}, database(), cache());
    // Cards are not painted here; the model's thumbnails stay out of the way.
    g->model->maker = [](const QString&, int) { return QImage(); };
    if (wait) {
        // The catalogue opens on the gallery's pool; its first page follows.
        ASSERT_TRUE(wait_for([&] { return g->library != nullptr; }));
        ASSERT_TRUE(settled());
    }
}

bool GalleryTest::settled(int ms) {
    QElapsedTimer clock;
    clock.start();
    const auto idle = [&] {
        return g->pool->activeThreadCount() == 0 && !g->busy() &&
               !g->scan->completion_timer.isActive();
    };
    // A task posts its result before its thread counts as idle, so once the pool is idle every
    // result is waiting in the queue; delivering them may start more work (a page starts its
    // cover), so the window has settled only when it is still idle after they were delivered.
    for (;;) {
        const int left = ms - static_cast<int>(clock.elapsed());
        if (left <= 0 || !wait_for(idle, left)) return false;
        QTest::qWait(30);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (idle()) return true;
    }
}

QString GalleryTest::status() const {
    return g->status->text();
}

}  // namespace orvane::testing
