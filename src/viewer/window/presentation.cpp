/*
 * Switches the viewer window between normal, maximised and full-screen modes and runs the
 * slideshow on a repeating timer. It also keeps the title, counter, panels and action enablement
 * in step with the viewer state. Entering full screen hides the top bar, strip and info panel and
 * starts a single-shot timer that blanks the canvas cursor; the canvas event filter brings the
 * cursor back on mouse movement. A slideshow records whether full screen was already on, so
 * stopping it leaves only a full screen it entered itself. update_ui_state ends with update_title
 * and update_panels, and update_panels does nothing while the window is full screen.
 */
#include "viewer/window/presentation.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

#include "decoders/format_registry.h"
#include "settings/settings.h"
#include "theme/icons.h"
#include "viewer/browsing/file_order.h"
#include "viewer/browsing/page_player.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/panels/info_panel.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"

namespace orvane::viewer {

Presentation::Presentation(ViewerState& state, WindowHooks& hooks, Settings& settings,
                           ViewerActions& actions, TopBar& topbar, ImageCanvas& canvas,
                           ThumbStrip& strip, InfoPanel& info_panel, EmptyState& empty,
                           QWidget& window)
    : QObject(&window),
      state_(state),
      hooks_(hooks),
      settings_(settings),
      actions_(actions),
      topbar_(topbar),
      canvas_(canvas),
      strip_(strip),
      info_panel_(info_panel),
      empty_(empty),
      window_(window) {
    // Repeating, so each timeout advances one slide until stop_slideshow or toggle_pause stops it.
    slide_timer_.setSingleShot(false);
    // Read once here so the timer has an interval; toggle_slideshow reads the setting again at
    // each start, so a changed value applies to the next show.
    set_interval(settings_.get_int(QStringLiteral("slide_interval")));
    connect(&slide_timer_, &QTimer::timeout, this, &Presentation::slide_tick);
    cursor_timer_.setSingleShot(true);
    // The cursor is hidden after 2500 ms without mouse motion in full screen; eventFilter restarts
    // this countdown on each move.
    cursor_timer_.setInterval(2500);
    connect(&cursor_timer_, &QTimer::timeout, this, &Presentation::hide_cursor);
    // The filter sees the canvas's mouse moves before the canvas does; it returns the base result,
    // so it never consumes them.
    canvas_.installEventFilter(this);
}

// ---- window modes ----

void Presentation::toggle_maximized() {
    // From full screen, leave_fullscreen first restores the earlier state and the top bar;
    // showMaximized then maximises in either case. From maximised the window goes to normal,
    // otherwise it is maximised.
    if (window_.isFullScreen()) {
        leave_fullscreen();
        window_.showMaximized();
    } else if (window_.isMaximized()) {
        window_.showNormal();
    } else {
        window_.showMaximized();
    }
}

void Presentation::toggle_fullscreen() {
    if (window_.isFullScreen())
        leave_fullscreen();
    else
        enter_fullscreen();
}

void Presentation::enter_fullscreen() {
    // Lets leave_fullscreen return to maximised rather than normal.
    was_max_ = window_.isMaximized();
    // The panels are hidden directly because update_panels returns early while full screen, so
    // nothing reshows them until leave_fullscreen.
    topbar_.hide();
    strip_.hide();
    info_panel_.hide();
    window_.showFullScreen();
    actions_.a_full->setIcon(theme::icon(QStringLiteral("exit-fullscreen")));
    // Starts the countdown at once, so the cursor disappears even if the mouse never moves.
    cursor_timer_.start();
    // A slideshow shows its own toast after entering, so only a plain full screen gets this one.
    if (!slideshow_) hooks_.show_toast(QStringLiteral("Tela cheia — Esc para sair"));
}

void Presentation::leave_fullscreen() {
    // false keeps stop_slideshow from calling leave_fullscreen a second time when the slideshow
    // had entered full screen.
    if (slideshow_) stop_slideshow(false);
    // The strip and info panel are not shown here; update_panels at the end decides them from
    // their actions.
    topbar_.show();
    if (was_max_)
        window_.showMaximized();
    else
        window_.showNormal();
    actions_.a_full->setIcon(theme::icon(QStringLiteral("fullscreen")));
    cursor_timer_.stop();
    // Removes a blank cursor left by hide_cursor.
    canvas_.unsetCursor();
    update_panels();
}

void Presentation::escape() {
    // If the slideshow entered full screen, stopping it leaves full screen. If full screen was on
    // before the show, the next line leaves it. Either way, one Esc ends both.
    if (slideshow_) stop_slideshow(true);
    if (window_.isFullScreen()) leave_fullscreen();
}

void Presentation::hide_cursor() {
    // Guarded so a late timeout never blanks the cursor in a windowed view.
    if (window_.isFullScreen()) canvas_.setCursor(Qt::BlankCursor);
}

// ---- slideshow ----

void Presentation::set_interval(int seconds) {
    // Clamped to at least one second: 0 or -3 gives 1000 ms, 5 gives 5000 ms.
    slide_timer_.setInterval(std::max(1, seconds) * 1000);
}

void Presentation::toggle_slideshow() {
    if (slideshow_) {
        stop_slideshow(true);
        return;
    }
    // With no files the toggle does nothing and the flag stays false.
    if (state_.files().isEmpty()) return;
    slideshow_ = true;
    // Recorded before enter_fullscreen changes the state, so stop_slideshow can tell whose full
    // screen it is.
    slide_was_full_ = window_.isFullScreen();
    if (!slide_was_full_) enter_fullscreen();
    set_interval(settings_.get_int(QStringLiteral("slide_interval")));
    slide_timer_.start();
    hooks_.show_toast(QStringLiteral("Apresentação — Espaço pausa, Esc sai"));
}

void Presentation::stop_slideshow(bool leave) {
    slideshow_ = false;
    slide_timer_.stop();
    if (leave && window_.isFullScreen() && !slide_was_full_) leave_fullscreen();
}

void Presentation::toggle_pause() {
    // Pausing only stops the timer; slideshow_ stays true, so Esc and toggle_slideshow still treat
    // the show as running. slide_tick ignores ticks when no show is running.
    if (slide_timer_.isActive()) {
        slide_timer_.stop();
        hooks_.show_toast(QStringLiteral("Apresentação pausada"));
    } else {
        slide_timer_.start();
        hooks_.show_toast(QStringLiteral("Apresentação continuando"));
    }
}

void Presentation::slide_tick() {
    // Ticks during window closing or after the show ended are dropped.
    if (state_.closing() || !slideshow_) return;
    // An animation stays until the end of its first loop; a paused one does not hold the show.
    const RecordPtr& shown = state_.current();
    const bool animation = shown && shown->ok() && shown->animated && shown->frames.size() > 1;
    // The check repeats on every tick, so an animation holds the show for whole intervals. For
    // example, with a 5 s interval and a 7 s loop, the slide advances at 10 s.
    if (animation && state_.anim_playing() && state_.anim_cycles() == 0) return;
    hooks_.step(+1);
}

// ---- title, state and panels ----

void Presentation::update_title() {
    const QString path = state_.current_path();
    TopBar& bar = topbar_;
    if (!path.isEmpty()) {
        const QString name = display_name(path);
        window_.setWindowTitle(name + QStringLiteral(" — Orvane Photos"));
        bar.set_name(name, path);
        // index is zero-based: index 0 of 12 files shows "1 de 12".
        bar.lbl_count->setText(
            QStringLiteral("%1 de %2").arg(state_.index() + 1).arg(state_.files().size()));
    } else {
        window_.setWindowTitle(QStringLiteral("Orvane Photos"));
        bar.set_name(QStringLiteral("Orvane Photos"), QString());
        bar.lbl_count->clear();
    }
    // Hidden when empty so it takes no room and the name sits on the bar's centre line.
    bar.lbl_count->setVisible(!bar.lbl_count->text().isEmpty());
}

void Presentation::update_ui_state() {
    // An index of -1 or past the end means no selection even when files exist.
    const bool selected = state_.index() >= 0 && state_.index() < state_.files().size();
    // Image actions need a loaded image as well as a selection; file actions below need only the
    // selection.
    const bool ok = state_.image_present() && selected;
    const bool several = state_.files().size() > 1;
    const RecordPtr& record = state_.current();
    ViewerActions& a = actions_;
    TopBar& bar = topbar_;
    // Navigation and the slideshow need at least two files.
    for (QAction* x : {a.a_prev, a.a_next, a.a_first, a.a_last, a.a_slide}) x->setEnabled(several);
    for (QAction* x :
         {a.a_zoom_in, a.a_zoom_out, a.a_fit, a.a_fill, a.a_actual, a.a_rot_l, a.a_rot_r,
          a.a_flip_h, a.a_flip_v, a.a_copy, a.a_save_as, a.a_print, a.a_wallpaper})
        x->setEnabled(ok);
    bar.zoom_btn->setEnabled(ok);
    for (QAction* x : {a.a_delete, a.a_rename, a.a_reveal, a.a_similar, a.a_open_with,
                       a.a_copy_file, a.a_copy_path})
        x->setEnabled(selected);
    // Short-circuit order matters: the file list is indexed only after ok has confirmed the index
    // is in bounds. The record must also have a pending canvas transform, a listed extension, one
    // page, no animation and no reduction.
    a.a_save->setEnabled(ok && canvas_.has_transform() &&
                         SAVE_IN_PLACE.contains(decoders::ext_of(state_.files()[state_.index()])) &&
                         !record->animated && record->page_count == 1 && !record->reduced);
    a.a_raw_full->setEnabled(ok && record->raw_preview);

    // The label is one-based: page_index 2 of a 5-page file shows "3 / 5".
    const bool paged = ok && record->page_count > 1;
    bar.page_box->setVisible(paged);
    if (paged)
        bar.lbl_page->setText(
            QStringLiteral("%1 / %2").arg(state_.page_index() + 1).arg(record->page_count));
    const bool animated = ok && record->animated;
    bar.btn_anim->setVisible(animated);
    if (animated)
        bar.btn_anim->setIcon(
            theme::icon(state_.anim_playing() ? QStringLiteral("pause") : QStringLiteral("play")));
    // The empty state appears, and the recent list is refreshed, only when the file list is empty.
    if (!selected && state_.files().isEmpty()) {
        empty_.show();
        hooks_.refresh_recent();
        hooks_.position_overlays();
    }
    update_title();
    update_panels();
}

void Presentation::update_panels() {
    if (window_.isFullScreen()) return;
    info_panel_.setVisible(actions_.a_info->isChecked());
    // The strip needs its action checked and more than one file; the info panel needs only its
    // action.
    const bool strip_on = actions_.a_thumbs->isChecked() && state_.files().size() > 1;
    strip_.setVisible(strip_on);
    // The strip's thumbnail timer starts each time the strip is shown here.
    if (strip_on) strip_.thumb_timer().start();
}

void Presentation::toggle_info(bool on) {
    // Stored before applying so the choice persists.
    settings_.set(QStringLiteral("show_info"), on);
    update_panels();
}

void Presentation::toggle_thumbs(bool on) {
    settings_.set(QStringLiteral("show_thumbs"), on);
    update_panels();
}

bool Presentation::eventFilter(QObject* watched, QEvent* event) {
    // Restarting the single-shot timer moves the hide to 2500 ms after the last move.
    if (watched == &canvas_ && event->type() == QEvent::MouseMove && window_.isFullScreen()) {
        if (canvas_.cursor().shape() == Qt::BlankCursor) canvas_.unsetCursor();
        cursor_timer_.start();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvane::viewer
