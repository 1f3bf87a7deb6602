/*
 * Tests how the viewer window presents what it displays. For each kind of record it checks which
 * actions and top-bar controls are enabled or shown, then the title and position counter, full
 * screen and its cursor hiding, and starting, stopping, pausing and timing a slideshow. It also
 * covers cycling the background and how a narrow top bar moves buttons into its overflow menu.
 * Each test puts a file list into the window state, hands a record built in memory to the loader's
 * display, and then reads the actions, top bar, toast and presentation timers. Where a test drives
 * ticks by hand, it stops or shortens the timers first.
 */
#include <functional>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "viewer/browsing/page_player.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/panels/info_panel.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/presentation.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using orvane::testing::wait_until;
using orvane::testing::WindowTest;
using orvane::viewer::RecordPtr;
using orvane::viewer::ViewerRecord;

namespace {

// A decoded record of a w x h picture with `frames` frames of `ms` milliseconds each.
RecordPtr record(const QString& path, int frames = 1, int ms = 100) {
    auto r = std::make_shared<ViewerRecord>();
    r->path = path;
    // Every frame gets the same duration, so an animation lasts frames times ms; for example, 3
    // frames of 2000 ms give the 6 s loop used in the slideshow test.
    for (int i = 0; i < frames; ++i) {
        QImage frame(40, 30, QImage::Format_RGB32);
        // Hue steps of 40 give each frame its own colour (frames 0, 1 and 2 get hues 0, 40 and
        // 80); the width and height set below match the 40 x 30 frames.
        frame.fill(QColor::fromHsv(i * 40, 200, 200));
        r->frames.append(frame);
        r->durations.append(ms);
    }
    r->width = 40;
    r->height = 30;
    return r;
}

class PresentationTest : public WindowTest {
  protected:
    // Shows rec as entry `at` of a list of `count` paths (rec's path among them).
    void show_record(const RecordPtr& rec, int count = 3, int at = 0) {
        QStringList paths;
        for (int i = 0; i < count; ++i) paths.append(QString("/album/p%1.jpg").arg(i));
        // The record's path replaces the generated one, so the list keeps count entries; with
        // count 3 and at 0 it holds rec's path, /album/p1.jpg and /album/p2.jpg.
        paths[at] = rec->path;
        w->state().set_files(paths);
        w->state().set_index(at);
        // The list, index and strip are set before display, so the window's state already points
        // at rec's entry when the record arrives.
        w->rebuild_strip();
        w->loader()->display(rec);
    }
};

// One row per kind of displayed record, with the enable and visibility states expected after it is
// shown and turned.
struct EnableCase {
    const char* name;
    std::function<RecordPtr()> make;
    int rotation;  // applied after display
    // zoom_and_copy covers the view and export actions plus the zoom button, selected_ops covers
    // the file operations, and page_box and anim_button are visibility checks on top-bar widgets.
    bool save, zoom_and_copy, selected_ops, page_box, anim_button, raw_full;
};

TEST_F(PresentationTest, EnableStatesFollowWhatIsDisplayed) {
    // Save is expected only for the plain rotated JPEG. A full 360 turn, an animation, extra
    // pages, a reduced decode or a PSD all keep it off, and a failed decode leaves only the file
    // operations on.
    const std::vector<EnableCase> cases{
        {"failed decode",
         [] {
             auto r = std::make_shared<ViewerRecord>();
             r->path = "/album/broken.jpg";
             r->error = "arquivo corrompido";
             return r;
         },
         0, false, false, true, false, false, false},
        {"JPEG as decoded", [] { return record("/album/a.jpg"); }, 0, false, true, true, false,
         false, false},
        {"rotated JPEG", [] { return record("/album/a.jpg"); }, 90, true, true, true, false, false,
         false},
        {"JPEG rotated back to 0", [] { return record("/album/a.jpg"); }, 360, false, true, true,
         false, false, false},
        {"rotated animated GIF",
         [] {
             auto r = record("/album/a.gif", 3);
             r->animated = true;
             return r;
         },
         90, false, true, true, false, true, false},
        {"rotated single-frame GIF", [] { return record("/album/still.gif"); }, 90, false, true,
         true, false, false, false},
        {"rotated animated WebP",
         [] {
             auto r = record("/album/a.webp", 2);
             r->animated = true;
             return r;
         },
         90, false, true, true, false, true, false},
        {"rotated multi-page TIFF",
         [] {
             auto r = record("/album/doc.tif");
             r->page_count = 3;
             return r;
         },
         90, false, true, true, true, false, false},
        {"rotated reduced JPEG",
         [] {
             auto r = record("/album/huge.jpg");
             r->reduced = true;
             return r;
         },
         90, false, true, true, false, false, false},
        {"rotated PSD", [] { return record("/album/layers.psd"); }, 90, false, true, true, false,
         false, false},
        {"embedded RAW preview",
         [] {
             auto r = record("/album/cam.nef");
             r->raw_preview = true;
             return r;
         },
         0, false, true, true, false, false, true},
    };
    // All rows share one window. The 360-degree row expects Save off, so each show_record must
    // start the new record unrotated rather than inherit the 90 degrees of the row before it.
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        show_record(c.make());
        // Rotation is applied in 90-degree steps, so 360 means four turns and ends back at 0.
        for (int turned = 0; turned < c.rotation; turned += 90) w->player()->rotate(90);
        const auto& a = *w->actions();
        EXPECT_EQ(a.a_save->isEnabled(), c.save);
        for (QAction* x :
             {a.a_zoom_in, a.a_zoom_out, a.a_fit, a.a_fill, a.a_actual, a.a_rot_l, a.a_rot_r,
              a.a_flip_h, a.a_flip_v, a.a_copy, a.a_save_as, a.a_print, a.a_wallpaper})
            EXPECT_EQ(x->isEnabled(), c.zoom_and_copy) << x->text().toStdString();
        EXPECT_EQ(w->topbar()->zoom_btn->isEnabled(), c.zoom_and_copy);
        for (QAction* x :
             {a.a_delete, a.a_rename, a.a_reveal, a.a_open_with, a.a_copy_file, a.a_copy_path})
            EXPECT_EQ(x->isEnabled(), c.selected_ops) << x->text().toStdString();
        // The page box appears only for the three-page TIFF, whose label shows the first page as
        // "1 / 3".
        EXPECT_EQ(!w->topbar()->page_box->isHidden(), c.page_box);
        if (c.page_box) {
            EXPECT_EQ(w->topbar()->lbl_page->text(), "1 / 3");
        }
        EXPECT_EQ(!w->topbar()->btn_anim->isHidden(), c.anim_button);
        EXPECT_EQ(a.a_raw_full->isEnabled(), c.raw_full);
        // show_record lists three paths by default, so navigation and slideshow stay enabled even
        // for a failed decode.
        for (QAction* x : {a.a_prev, a.a_next, a.a_first, a.a_last, a.a_slide})
            EXPECT_TRUE(x->isEnabled());
    }
}

TEST_F(PresentationTest, NothingOpenShowsTheEmptyStateWithOnlyTheAlwaysActions) {
    // Nothing has been displayed, so the state is refreshed by hand to reach the empty layout.
    w->update_ui_state();
    const auto& a = *w->actions();
    for (QAction* x : {a.a_prev, a.a_slide, a.a_zoom_in, a.a_delete, a.a_save, a.a_raw_full})
        EXPECT_FALSE(x->isEnabled()) << x->text().toStdString();
    for (QAction* x : {a.a_open, a.a_full, a.a_escape, a.a_info, a.a_settings, a.a_about})
        EXPECT_TRUE(x->isEnabled()) << x->text().toStdString();
    EXPECT_FALSE(w->empty()->isHidden());
    EXPECT_EQ(w->windowTitle(), "Orvane Photos");
    EXPECT_TRUE(w->topbar()->lbl_count->isHidden());  // no empty line under the name
}

TEST_F(PresentationTest, TitleAndCounterNameTheFileAndItsPosition) {
    // Seven paths shown at index 0: the counter is one-based, giving "1 de 7".
    show_record(record("/album/IMG_0001.JPG"), 7, 0);
    EXPECT_EQ(w->windowTitle(), "IMG_0001.JPG — Orvane Photos");
    EXPECT_EQ(w->topbar()->name(), "IMG_0001.JPG");
    EXPECT_EQ(w->topbar()->lbl_name->toolTip(), "/album/IMG_0001.JPG");
    EXPECT_EQ(w->topbar()->lbl_count->text(), "1 de 7");
    EXPECT_FALSE(w->topbar()->lbl_count->isHidden());
}

TEST_F(PresentationTest, FullScreenHidesTheBarsAndLeavingRestoresThem) {
    // The window must be shown for the isVisible checks on its bars and panel to mean anything.
    w->show();
    show_record(record("/album/a.jpg"));
    ASSERT_TRUE(w->strip()->isVisible());
    w->actions()->a_full->trigger();
    EXPECT_TRUE(w->isFullScreen());
    EXPECT_FALSE(w->topbar()->isVisible());
    EXPECT_FALSE(w->strip()->isVisible());
    EXPECT_FALSE(w->info_panel()->isVisible());
    EXPECT_EQ(w->toast()->text(), "Tela cheia — Esc para sair");
    EXPECT_TRUE(w->presentation()->cursor_timer().isActive());
    // Turning the panel on in full screen waits until full screen ends.
    w->actions()->a_info->setChecked(true);
    EXPECT_FALSE(w->info_panel()->isVisible());
    w->actions()->a_escape->trigger();
    EXPECT_FALSE(w->isFullScreen());
    EXPECT_TRUE(w->topbar()->isVisible());
    EXPECT_TRUE(w->strip()->isVisible());
    // The panel checked during full screen appears only once full screen ends, and the cursor
    // timer stops with it.
    EXPECT_TRUE(w->info_panel()->isVisible());
    EXPECT_FALSE(w->presentation()->cursor_timer().isActive());
}

TEST_F(PresentationTest, TheCursorHidesInFullScreenAndComesBackOnAMove) {
    w->show();
    show_record(record("/album/a.jpg"));
    w->presentation()->cursor_timer().setInterval(20);  // 2500 ms in use
    w->toggle_fullscreen();
    // The timer fires after 20 ms, so polling sees the blank cursor quickly.
    ASSERT_TRUE(wait_until([&] { return w->canvas()->cursor().shape() == Qt::BlankCursor; }));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), w->canvas()->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A mouse move over the canvas brings the cursor back and restarts the hide timer.
    QCoreApplication::sendEvent(w->canvas(), &move);
    EXPECT_NE(w->canvas()->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(w->presentation()->cursor_timer().isActive());
    w->escape();
    w->presentation()->cursor_timer().start();  // a late timeout outside full screen hides nothing
    // Waiting 60 ms, three times the 20 ms interval, gives the restarted timer time to fire.
    QTest::qWait(60);
    EXPECT_NE(w->canvas()->cursor().shape(), Qt::BlankCursor);
}

// With a single file the F5 action stays disabled, but the window's own toggle still starts a
// slideshow.
TEST_F(PresentationTest, SlideshowWithOneFileOnlyFromTheGallery) {
    w->show();
    show_record(record("/album/only.jpg"), 1, 0);
    EXPECT_FALSE(w->actions()->a_slide->isEnabled());
    w->actions()->a_slide->trigger();  // F5: disabled, nothing happens
    EXPECT_FALSE(w->presentation()->slideshow());
    EXPECT_FALSE(w->isFullScreen());
    w->toggle_slideshow();  // the gallery's route
    EXPECT_TRUE(w->presentation()->slideshow());
    EXPECT_TRUE(w->isFullScreen());
    // A tick with one entry wraps onto that same entry, so the index stays 0.
    w->presentation()->slide_tick();
    EXPECT_EQ(w->state().index(), 0);  // shown again, wrapping over the single entry
}

TEST_F(PresentationTest, SlideshowFromAMaximisedWindowReturnsToIt) {
    w->show();
    show_record(record("/album/a.jpg"));
    w->toggle_maximized();
    ASSERT_TRUE(w->isMaximized());
    // The interval setting is in seconds: 7 becomes a 7000 ms slide timer.
    w->settings()->set("slide_interval", 7);
    w->actions()->a_slide->trigger();
    EXPECT_TRUE(w->isFullScreen());
    EXPECT_EQ(w->presentation()->slide_timer().interval(), 7000);
    EXPECT_EQ(w->toast()->text(), "Apresentação — Espaço pausa, Esc sai");
    w->actions()->a_escape->trigger();
    EXPECT_FALSE(w->presentation()->slideshow());
    EXPECT_FALSE(w->isFullScreen());
    // Leaving the slideshow returns to the maximised state the window had before, not to a normal
    // window.
    EXPECT_TRUE(w->isMaximized());
    w->toggle_maximized();
    EXPECT_FALSE(w->isMaximized());
}

TEST_F(PresentationTest, F5InFullScreenStopsWithoutLeavingAndEscThenLeaves) {
    w->show();
    show_record(record("/album/a.jpg"));
    w->toggle_fullscreen();
    // F5 pressed in full screen starts a slideshow; the second press below stops it without
    // leaving full screen.
    w->actions()->a_slide->trigger();
    EXPECT_TRUE(w->presentation()->slideshow());
    w->actions()->a_slide->trigger();
    EXPECT_FALSE(w->presentation()->slideshow());
    EXPECT_TRUE(w->isFullScreen());
    w->escape();
    EXPECT_FALSE(w->isFullScreen());
    // Leaving full screen in any way ends a slideshow.
    w->toggle_slideshow();
    // Toggling full screen off also ends the slideshow started just above.
    w->toggle_fullscreen();
    EXPECT_FALSE(w->presentation()->slideshow());
    EXPECT_FALSE(w->isFullScreen());
}

TEST_F(PresentationTest, SpacePausesAndContinuesTheSlideshow) {
    w->show();
    show_record(record("/album/a.jpg"));
    w->toggle_slideshow();
    // Space only stops the slide timer: the slideshow stays on and the index does not move.
    w->actions()->a_space->trigger();
    EXPECT_FALSE(w->presentation()->slide_timer().isActive());
    EXPECT_TRUE(w->presentation()->slideshow());
    EXPECT_EQ(w->toast()->text(), "Apresentação pausada");
    EXPECT_EQ(w->state().index(), 0);
    w->actions()->a_space->trigger();
    EXPECT_TRUE(w->presentation()->slide_timer().isActive());
    EXPECT_EQ(w->toast()->text(), "Apresentação continuando");
}

TEST_F(PresentationTest, AnAnimationHoldsTheSlideshowUntilItsFirstLoopEnds) {
    // A 6 s GIF (three frames of 2 s) in a 4 s slideshow: the tick at 4 s finds the first loop
    // unfinished and waits; the tick at 8 s moves on. The animation is driven by hand.
    w->show();
    auto gif = record("/album/a.gif", 3, 2000);
    gif->animated = true;
    show_record(gif, 3, 0);
    // Wrap is off, yet the last slide below still wraps to the first entry.
    w->settings()->set("wrap", false);
    w->settings()->set("slide_interval", 4);
    w->toggle_slideshow();
    // Both real timers are stopped so that only the hand-driven ticks below advance the animation
    // and the slides.
    w->presentation()->slide_timer().stop();  // ticks are driven by hand
    w->anim_timer()->stop();
    w->player()->anim_tick();  // 2 s
    w->player()->anim_tick();  // 4 s
    // At 4 s the 6 s loop is unfinished, so the tick leaves the index at 0.
    w->presentation()->slide_tick();
    EXPECT_EQ(w->state().index(), 0);
    w->player()->anim_tick();  // 6 s: back to the first frame, one loop done
    w->presentation()->slide_tick();
    EXPECT_EQ(w->state().index(), 1);
    // A paused animation does not hold the show; the last slide wraps despite wrap being off.
    w->go(2);
    auto last = record("/album/p2.jpg", 2, 2000);
    last->animated = true;
    w->loader()->display(last);
    // toggle_anim pauses the animation; a paused animation no longer holds the slideshow.
    w->player()->toggle_anim();
    ASSERT_FALSE(w->state().anim_playing());
    w->presentation()->slide_tick();
    EXPECT_EQ(w->state().index(), 0);
}

TEST_F(PresentationTest, BackgroundCyclesThroughFiveWithToasts) {
    QStringList toasts;
    for (int i = 0; i < 5; ++i) {
        // Each trigger moves one step through the five backgrounds and shows its name in the
        // toast.
        w->actions()->a_bg_cycle->trigger();
        toasts.append(w->toast()->text());
    }
    EXPECT_EQ(toasts, (QStringList{"Fundo: Preto", "Fundo: Cinza", "Fundo: Branco", "Fundo: Xadrez",
                                   "Fundo: Escuro"}));
    // After five steps the canvas, the saved setting and the checked menu action all agree on the
    // same background.
    EXPECT_EQ(w->canvas()->background, "escuro");
    EXPECT_EQ(w->settings()->get_string("background"), "escuro");
    EXPECT_TRUE(w->actions()->bg_action("escuro")->isChecked());
}

}  // namespace

namespace {

using TopBarTest = WindowTest;

TEST_F(TopBarTest, ANarrowBarHidesLowPriorityButtonsAndOffersThemInTheMoreMenu) {
    w->show();
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths.append(
            QString("/album/a_rather_long_file_name_from_a_camera_that_never_stops_%1.jpg").arg(i));
    w->state().set_files(paths);
    w->state().set_index(0);
    w->update_ui_state();
    // Finds the tool button driven by the given action and reports whether it is visible inside
    // the top bar; an action without a button counts as hidden.
    auto shown = [&](QAction* action) {
        for (QToolButton* b : w->topbar()->findChildren<QToolButton*>())
            if (b->defaultAction() == action) return b->isVisibleTo(w->topbar());
        return false;
    };
    struct Case {
        int width;
        bool panels, rotation, zoom_steps;
    };
    // At 1280 px every group fits. At 560 px the panel, rotation and zoom-step buttons are hidden,
    // while Next always stays.
    for (const Case& c : {Case{1280, true, true, true}, Case{560, false, false, false}}) {
        SCOPED_TRACE(c.width);
        w->resize(c.width, 600);
        // The short wait lets the layout settle after the resize before visibility is read.
        QTest::qWait(50);
        EXPECT_LE(w->topbar()->minimumSizeHint().width(), c.width);
        EXPECT_EQ(shown(w->actions()->a_info), c.panels);
        EXPECT_EQ(shown(w->actions()->a_rot_l), c.rotation);
        EXPECT_EQ(shown(w->actions()->a_zoom_in), c.zoom_steps);
        EXPECT_TRUE(shown(w->actions()->a_next));
        // Emitting aboutToShow fills the menu without opening it; it then holds exactly the
        // actions whose buttons are hidden.
        emit w->topbar()->more_menu->aboutToShow();
        const QList<QAction*> menu = w->topbar()->more_menu->actions();
        EXPECT_EQ(menu.contains(w->actions()->a_info), !c.panels);
        EXPECT_EQ(menu.contains(w->actions()->a_zoom_in), !c.zoom_steps);
        // At full width the menu begins with Open; at 560 px the hidden actions change what comes
        // first.
        EXPECT_EQ(menu.first() == w->actions()->a_open, c.panels);
    }
    // The name is cut in the middle rather than running over the buttons.
    const QString text = w->topbar()->lbl_name->text();
    // U+2026 is the ellipsis that elision inserts into the name.
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_LE(w->topbar()->lbl_name->fontMetrics().horizontalAdvance(text),
              w->topbar()->lbl_name->width());
}

}  // namespace
