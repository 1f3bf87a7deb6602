#include <QAction>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include "base/data_dir.h"
#include "gallery/gallery.h"
#include "gallery/gallery_model.h"
#include "gallery/similar_view.h"
#include "gallery_test_support.h"
#include "library/library.h"
#include "library/path_forms.h"
#include "settings/settings.h"
#include "viewer/window/main_window.h"
#include "viewer/window/presentation.h"
#include "viewer/window/viewer_actions.h"

namespace orvane::testing {
namespace {

// The viewer and its library window over a data directory of their own.
class HandoverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The override is set first. The catalogue is filled by a scoped Library, which is
        // destroyed at the end of SetUp, before the window is built.
        ASSERT_TRUE(data.isValid());
        // The photos lie beside the program's data directory: nothing inside it is catalogued.
        const QString own = data.filePath(QStringLiteral("dados"));
        ASSERT_TRUE(QDir().mkpath(own));
        app::set_data_dir_override(own);
        for (int i = 0; i < 4; ++i)
            photos << write_photo(data.filePath(QStringLiteral("fotos/f%1.jpg").arg(i)));
        library::Library library(QDir(own).filePath(QStringLiteral("biblioteca.sqlite3")));
        library.configure_sources({data.filePath(QStringLiteral("fotos"))});
        library.scan({data.filePath(QStringLiteral("fotos"))});
        auto settings = std::make_unique<viewer::Settings>(
            QDir(own).filePath(QStringLiteral("configuracoes.ini")));
        settings->set(QStringLiteral("check_updates"), false);  // no manifest request from a test
        w = std::make_unique<viewer::MainWindow>(std::move(settings));
    }
    // Undoes SetUp in reverse order: the window is closed and freed first, then the override is
    // cleared.
    void TearDown() override {
        w->close();
        w.reset();
        app::set_data_dir_override(std::nullopt);
    }
    // Null until the library window has been created; the first test expects w->gallery() to be
    // empty before it is opened.
    gallery::Gallery* library_window() { return qobject_cast<gallery::Gallery*>(w->gallery()); }
    // Waits up to 10 s by default for all four rows to be shown and for no thread in the pool to
    // still be working.
    bool page_shown() {
        return wait_for([&] {
            return library_window() && library_window()->model->rowCount() == 4 &&
                   library_window()->pool->activeThreadCount() == 0;
        });
    }

    QTemporaryDir data;
    QStringList photos;
    std::unique_ptr<viewer::MainWindow> w;
};

TEST_F(HandoverTest, CtrlBOpensOneLibraryWindow) {
    EXPECT_FALSE(w->gallery());
    w->actions()->a_library->trigger();
    ASSERT_TRUE(library_window());
    EXPECT_TRUE(library_window()->isVisible());
    gallery::Gallery* first = library_window();
    // Closing only hides the window. open_library shows the same object again.
    first->close();
    EXPECT_FALSE(first->isVisible());
    w->open_library();
    EXPECT_EQ(library_window(), first) << "created once, then shown again";
    EXPECT_TRUE(first->isVisible());
    ASSERT_TRUE(page_shown());
}

TEST_F(HandoverTest, OpeningACardBrowsesThePage) {
    w->open_library();
    ASSERT_TRUE(page_shown());
    gallery::Gallery& g = *library_window();
    QStringList page;
    for (const QVariantMap& row : g.model->rows)
        page << row.value(QStringLiteral("path")).toString();
    // Opening the third card gives the viewer the whole page as its file list at index 2, with no
    // folder set.
    g.open_current(g.model->index(2));
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(w->state().files(), page);
    EXPECT_EQ(w->state().index(), 2);
    EXPECT_TRUE(w->state().folder().isEmpty()) << "nothing is watched";

    // A path that is not in the page leaves the viewer where it was.
    w->open_library_image(QStringLiteral("/nao/esta/na/pagina.jpg"));
    EXPECT_EQ(w->state().index(), 2) << "a path outside the page is ignored";
}

TEST_F(HandoverTest, SlideshowAndIntervalReachTheViewer) {
    w->open_library();
    ASSERT_TRUE(page_shown());
    gallery::Gallery& g = *library_window();
    // The spin box value reaches both the stored setting and the viewer's timer: 9 s becomes 9000
    // ms.
    g.interval->setValue(9);
    EXPECT_EQ(w->settings()->get_int(QStringLiteral("slide_interval")), 9);
    EXPECT_EQ(w->presentation()->slide_timer().interval(), 9000);
    g.set_card_width(300);
    EXPECT_EQ(w->settings()->get_int(QStringLiteral("gallery_card_width")), 300);

    const QStringList list{photos[3], photos[1]};
    // The signal is emitted directly, just as the library window would emit it.
    emit g.slideshowRequested(list);
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(w->state().files(), list);
    EXPECT_EQ(w->state().index(), 0);
    EXPECT_TRUE(w->presentation()->slideshow()) << "the hand-over starts the viewer's slideshow";
    // An empty list leaves the current file list as it is.
    w->start_gallery_slideshow({});
    EXPECT_EQ(w->state().files(), list) << "an empty list changes nothing";
}

// The search is asked for before the library window exists. The test waits until the similar view
// is active and the first row is the photo.
TEST_F(HandoverTest, SimilarPhotosFromTheViewerOpenInTheLibraryWindow) {
    w->open_path(photos[1]);
    ASSERT_TRUE(wait_for([&] { return w->state().current_path() == photos[1]; }));
    ASSERT_TRUE(w->actions()->a_similar->isEnabled());
    // Asked before the library window exists: it waits for the catalogue to open.
    w->actions()->a_similar->trigger();
    ASSERT_TRUE(library_window());
    EXPECT_TRUE(library_window()->isVisible());
    // Rows hold the canonical path, so the comparison uses library::canonical, while
    // similar->photo() returns the path in the form it was given.
    const QString photo = library::canonical(photos[1]);
    ASSERT_TRUE(wait_for([&] {
        const auto& rows = library_window()->model->rows;
        return library_window()->similar->active() && !rows.isEmpty() &&
               rows.first().value(QStringLiteral("path")).toString() == photo;
    }));
    EXPECT_EQ(library_window()->similar->photo(), photos[1]);
}

}  // namespace
}  // namespace orvane::testing
