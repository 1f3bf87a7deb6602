/*
 * Tests the window's image loader: which paths it requests, and in what order, when a folder or a
 * file opens, and how results reaching on_loaded are cached, shown, requested again or dropped.
 * LoadingTest builds a folder of numbered copies and reads the request order from the loader's
 * load_ids, which maps each path with a request on its way to an id that grows with every new
 * request. Several tests call on_loaded directly with hand-built records to stand for late or
 * stale decode results, so the outcome does not depend on when the pool finishes.
 */
#include <algorithm>

#include <QFile>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include "settings/settings.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/toast.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using orvane::testing::wait_until;
using orvane::testing::WindowTest;
using orvane::viewer::file_stamp;
using orvane::viewer::FileStamp;
using orvane::viewer::RecordPtr;
using orvane::viewer::ViewerRecord;

namespace {

class LoadingTest : public WindowTest {
  protected:
    // n copies of red.png named f01.png ... (natural order = number order).
    QStringList make_folder(int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out.append(copy("red.png", QString("f%1.png").arg(i, 2, 10, QChar('0')), "set"));
        return out;
    }
    // Paths with a request on their way, oldest request first.
    QStringList request_order() {
        QStringList paths = w->loader()->load_ids.keys();
        // Every compared key came from keys(), so the operator[] lookups only read existing
        // entries.
        std::sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) {
            return w->loader()->load_ids[a] < w->loader()->load_ids[b];
        });
        return paths;
    }
};

TEST_F(LoadingTest, OpeningTenFilesRequestsTheFirstThenPreloadsTwoTenAndThree) {
    const QStringList f = make_folder(10);
    w->open_path(folder("set"));
    // The current file comes first, then the next one, then f10 as the entry before f01 (the list
    // wraps from index 0 to the last index), and then f03, two ahead.
    EXPECT_EQ(request_order(), (QStringList{f[0], f[1], f[9], f[2]}));
    EXPECT_EQ(w->loader()->gen, 1);
    EXPECT_TRUE(w->loading_timer()->isActive());
    ASSERT_TRUE(shows(f[0]));
}

TEST_F(LoadingTest, WithTwoFilesOnlyTheOtherIsPreloaded) {
    const QStringList f = make_folder(2);
    w->open_path(f[1]);
    // With two files the next and the previous entry are the same file, so it is requested only
    // once.
    EXPECT_EQ(request_order(), (QStringList{f[1], f[0]}));
}

TEST_F(LoadingTest, SteppingBackFromTheFirstFileWithoutWrap) {
    const QStringList f = make_folder(3);
    w->settings()->set("wrap", false);
    w->open_path(folder("set"));
    w->step(-1);
    EXPECT_EQ(w->state().index(), 0);
    EXPECT_EQ(w->toast()->text(), "Primeira foto da pasta");
    w->go(2);
    // Index 2 is the last of three, so without wrap the step is refused.
    w->step(+1);
    EXPECT_EQ(w->state().index(), 2);
    EXPECT_EQ(w->toast()->text(), "Última foto da pasta");
    w->settings()->set("wrap", true);
    w->step(+1);
    EXPECT_EQ(w->state().index(), 0);
    w->settings()->set("wrap", false);
    // With wrap off, stepping back from index 0 in a slideshow still lands on the last index, 2.
    w->toggle_slideshow();  // a slideshow wraps regardless
    w->step(-1);
    EXPECT_EQ(w->state().index(), 2);
    w->escape();
}

TEST_F(LoadingTest, ANeighbourAlreadyPendingIsNotDecodedTwice) {
    const QStringList f = make_folder(5);
    w->open_path(folder("set"));
    // The preload request for f02 made when the folder opened; stepping onto f02 must reuse it
    // rather than start another.
    const quint64 neighbour_id = w->loader()->load_ids.value(f[1]);
    ASSERT_NE(neighbour_id, 0u);
    w->actions()->a_next->trigger();
    EXPECT_EQ(w->state().index(), 1);
    EXPECT_EQ(w->loader()->load_ids.value(f[1]), neighbour_id);
    ASSERT_TRUE(shows(f[1]));
    EXPECT_EQ(w->state().current()->request_id,
              neighbour_id);  // the preload's result is the one shown
}

TEST_F(LoadingTest, AFileChangedDuringItsDecodeIsDecodedAgainBeforeItShows) {
    const QStringList f = make_folder(1);
    w->open_path(f[0]);
    const quint64 first = w->loader()->load_ids.value(f[0]);
    ASSERT_NE(first, 0u);
    // The result of that request, as if the file had been overwritten while it was decoded.
    auto stale = std::make_shared<ViewerRecord>();
    stale->path = f[0];
    stale->frames.append(QImage(8, 8, QImage::Format_RGB32));
    // This stamp differs from the file's real stamp, which is what makes on_loaded treat the
    // result as stale.
    stale->source_stamp = FileStamp{1, 1};
    stale->request_id = first;
    // The current generation is passed so that the result is judged on its stamp alone.
    w->loader()->on_loaded(f[0], stale, w->loader()->gen);
    EXPECT_FALSE(w->loader()->cache.contains(f[0]));
    EXPECT_EQ(w->state().current(), nullptr);
    EXPECT_TRUE(w->loader()->pending.contains(f[0]));
    // A fresh id shows that a new request went out for the same path.
    EXPECT_GT(w->loader()->load_ids.value(f[0]), first);  // re-requested
    EXPECT_EQ(w->loader()->gen, 1);                       // with the current generation
    ASSERT_TRUE(shows(f[0]));
    EXPECT_NE(w->state().current(), stale);
    // The record that finally shows carries the file's present stamp.
    EXPECT_EQ(w->state().current()->source_stamp, file_stamp(f[0]));
}

TEST_F(LoadingTest, ResultsOfAReplacedListAreDropped) {
    const QStringList f = make_folder(2);
    const QString other = copy("blue.jpg", "other.jpg", "elsewhere");
    w->open_path(f[0]);
    auto late = std::make_shared<ViewerRecord>();
    late->path = f[0];
    late->request_id = w->loader()->load_ids.value(f[0]);
    w->open_path(other);  // clears the requests of the first list
    // Generation 1 and the old request id belong to the list that open_path has just replaced.
    w->loader()->on_loaded(f[0], late, 1);
    EXPECT_NE(w->loader()->cache.peek(f[0]), late);
    ASSERT_TRUE(shows(other));
}

TEST_F(LoadingTest, NoLoadingNoticeIsLeftBehind) {
    const QStringList f = make_folder(2);
    w->show();
    w->open_path(folder("set"));
    ASSERT_TRUE(shows(f[0]));
    ASSERT_TRUE(wait_until([&] { return w->loader()->cache.contains(f[1]); }));
    // The notice is up while an image is loading; moving to a cached one ends it.
    w->show_toast("Carregando…", 60000);
    w->loading_timer()->start();
    ASSERT_TRUE(w->toast()->isVisible());
    // f02 is already in the cache, so moving to it ends the notice at once.
    w->go(1);
    EXPECT_FALSE(w->loading_timer()->isActive());
    EXPECT_FALSE(w->toast()->isVisible());
    // Waits long enough for a late timeout to bring the notice back if it were still armed.
    QTest::qWait(300);
    EXPECT_FALSE(w->toast()->isVisible());
    // Another toast is left alone.
    w->show_toast("Fundo: Preto", 60000);
    // Going to another cached file leaves a toast with different text on screen.
    w->go(0);
    EXPECT_TRUE(w->toast()->isVisible());
}

TEST_F(LoadingTest, AFailedFileIsShownWithItsNameAndAgainFromTheCache) {
    const QString red = copy("red.png", "a.png");
    const QString txt = copy("notes.txt", "b.txt");
    w->open_path(txt);
    ASSERT_TRUE(shows(txt));
    EXPECT_FALSE(w->state().current()->ok());
    const QString message = w->canvas()->message();
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Não foi possível abrir “b.txt”.\n\n")))
        << message.toStdString();
    // The text after the blank line is the record's own error.
    EXPECT_EQ(message.mid(message.indexOf("\n\n") + 2), w->state().current()->error);
    EXPECT_TRUE(w->canvas()->image().isNull());
    EXPECT_FALSE(w->empty()->isVisible());
    const RecordPtr failed = w->state().current();
    // a.png sorts before b.txt, so index 0 is the picture.
    w->go(0);
    ASSERT_TRUE(shows(red));
    const quint64 requests = w->loader()->last_request_id();
    w->go(1);
    EXPECT_EQ(w->state().current(), failed);  // from the cache, at once
    // No new request id: the failed record came back from the cache without a decode.
    EXPECT_EQ(w->loader()->last_request_id(), requests);
    EXPECT_EQ(w->canvas()->message(), message);
}

TEST_F(LoadingTest, ThePreloadResultOfTheShownFileIsOnlyCached) {
    const QStringList f = make_folder(2);
    w->open_path(f[0]);
    ASSERT_TRUE(shows(f[0]));
    const RecordPtr shown = w->state().current();
    auto again = std::make_shared<ViewerRecord>(*shown);
    // Marks f01 pending with an id matching the record, so on_loaded takes it as the answer to a
    // live preload request.
    w->loader()->pending.insert(f[0]);
    w->loader()->load_ids[f[0]] = 999999;
    again->request_id = 999999;
    // Generation -1 is passed, and the record ends up cached without replacing what is on display.
    w->loader()->on_loaded(f[0], again, -1);
    EXPECT_EQ(w->state().current(), shown);
    EXPECT_EQ(w->loader()->cache.peek(f[0]), again);
}

TEST_F(LoadingTest, EmptyViewerAfterTheListIsGone) {
    const QStringList f = make_folder(1);
    w->open_path(f[0]);
    ASSERT_TRUE(shows(f[0]));
    w->loader()->show_empty();
    EXPECT_EQ(w->state().index(), -1);
    EXPECT_TRUE(w->state().files().isEmpty());
    EXPECT_EQ(w->state().current(), nullptr);
    EXPECT_TRUE(w->canvas()->image().isNull());
    EXPECT_FALSE(w->empty()->isHidden());
    // The list is cleared, but the folder stays the one being watched.
    EXPECT_EQ(w->state().folder(), folder("set"));  // still watched
    w->step(1);                                     // nothing to step through
    EXPECT_EQ(w->state().index(), -1);
}

}  // namespace
