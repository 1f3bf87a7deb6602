#include "viewer/window/presentation.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

#include "decoders/format_registry.h"
#include "theme/icons.h"
#include "viewer/window/empty_state.h"
#include "viewer/browsing/file_order.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/panels/info_panel.h"
#include "viewer/window/main_window.h"
#include "viewer/browsing/page_player.h"
#include "settings/settings.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"

namespace orvane::viewer {

Presentation::Presentation(MainWindow& window) : QObject(&window), w_(window) {
    slide_timer_.setSingleShot(false);
    set_interval(w_.s->get_int(QStringLiteral("slide_interval")));
    connect(&slide_timer_, &QTimer::timeout, this, &Presentation::slide_tick);
    cursor_timer_.setSingleShot(true);
    cursor_timer_.setInterval(2500);
    connect(&cursor_timer_, &QTimer::timeout, this, &Presentation::hide_cursor);
    w_.canvas->installEventFilter(this);
}

// ---- window modes ----

void Presentation::toggle_maximized() {
    if (w_.isFullScreen()) {
        leave_fullscreen();
        w_.showMaximized();
    } else if (w_.isMaximized()) {
        w_.showNormal();
    } else {
        w_.showMaximized();
    }
}

void Presentation::toggle_fullscreen() {
    if (w_.isFullScreen())
        leave_fullscreen();
    else
        enter_fullscreen();
}

void Presentation::enter_fullscreen() {
    was_max_ = w_.isMaximized();
    w_.topbar->hide();
    w_.strip->hide();
    w_.info_panel->hide();
    w_.showFullScreen();
    w_.actions->a_full->setIcon(theme::icon(QStringLiteral("exit-fullscreen")));
    cursor_timer_.start();
    if (!slideshow_) w_.show_toast(QStringLiteral("Tela cheia — Esc para sair"));
}

void Presentation::leave_fullscreen() {
    if (slideshow_) stop_slideshow(false);
    w_.topbar->show();
    if (was_max_)
        w_.showMaximized();
    else
        w_.showNormal();
    w_.actions->a_full->setIcon(theme::icon(QStringLiteral("fullscreen")));
    cursor_timer_.stop();
    w_.canvas->unsetCursor();
    update_panels();
}

void Presentation::escape() {
    if (slideshow_) stop_slideshow(true);
    if (w_.isFullScreen()) leave_fullscreen();
}

void Presentation::hide_cursor() {
    if (w_.isFullScreen()) w_.canvas->setCursor(Qt::BlankCursor);
}

// ---- slideshow ----

void Presentation::set_interval(int seconds) {
    slide_timer_.setInterval(std::max(1, seconds) * 1000);
}

void Presentation::toggle_slideshow() {
    if (slideshow_) {
        stop_slideshow(true);
        return;
    }
    if (w_.files.isEmpty()) return;
    slideshow_ = true;
    slide_was_full_ = w_.isFullScreen();
    if (!slide_was_full_) enter_fullscreen();
    set_interval(w_.s->get_int(QStringLiteral("slide_interval")));
    slide_timer_.start();
    w_.show_toast(QStringLiteral("Apresentação — Espaço pausa, Esc sai"));
}

void Presentation::stop_slideshow(bool leave) {
    slideshow_ = false;
    slide_timer_.stop();
    if (leave && w_.isFullScreen() && !slide_was_full_) leave_fullscreen();
}

void Presentation::toggle_pause() {
    if (slide_timer_.isActive()) {
        slide_timer_.stop();
        w_.show_toast(QStringLiteral("Apresentação pausada"));
    } else {
        slide_timer_.start();
        w_.show_toast(QStringLiteral("Apresentação continuando"));
    }
}

void Presentation::slide_tick() {
    if (w_.closing || !slideshow_) return;
    // An animation stays until the end of its first loop; a paused one does not hold the show.
    const RecordPtr& shown = w_.current;
    const bool animation = shown && shown->ok() && shown->animated && shown->frames.size() > 1;
    if (animation && w_.anim_playing && w_.anim_cycles == 0) return;
    w_.step(+1);
}

// ---- title, state and panels ----

void Presentation::update_title() {
    const QString path = w_.current_path();
    TopBar& bar = *w_.topbar;
    if (!path.isEmpty()) {
        const QString name = display_name(path);
        w_.setWindowTitle(name + QStringLiteral(" — Orvane Photos"));
        bar.set_name(name, path);
        bar.lbl_count->setText(QStringLiteral("%1 de %2").arg(w_.index + 1).arg(w_.files.size()));
    } else {
        w_.setWindowTitle(QStringLiteral("Orvane Photos"));
        bar.set_name(QStringLiteral("Orvane Photos"), QString());
        bar.lbl_count->clear();
    }
    bar.lbl_count->setVisible(!bar.lbl_count->text().isEmpty());
}

void Presentation::update_ui_state() {
    const bool selected = w_.index >= 0 && w_.index < w_.files.size();
    const bool ok = w_.image_present() && selected;
    const bool several = w_.files.size() > 1;
    const RecordPtr& record = w_.current;
    ViewerActions& a = *w_.actions;
    TopBar& bar = *w_.topbar;
    for (QAction* x : {a.a_prev, a.a_next, a.a_first, a.a_last, a.a_slide}) x->setEnabled(several);
    for (QAction* x :
         {a.a_zoom_in, a.a_zoom_out, a.a_fit, a.a_fill, a.a_actual, a.a_rot_l, a.a_rot_r,
          a.a_flip_h, a.a_flip_v, a.a_copy, a.a_save_as, a.a_print, a.a_wallpaper})
        x->setEnabled(ok);
    bar.zoom_btn->setEnabled(ok);
    for (QAction* x :
         {a.a_delete, a.a_rename, a.a_reveal, a.a_open_with, a.a_copy_file, a.a_copy_path})
        x->setEnabled(selected);
    a.a_save->setEnabled(ok && w_.canvas->has_transform() &&
                         SAVE_IN_PLACE.contains(decoders::ext_of(w_.files[w_.index])) &&
                         !record->animated && record->page_count == 1 && !record->reduced);
    a.a_raw_full->setEnabled(ok && record->raw_preview);

    const bool paged = ok && record->page_count > 1;
    bar.page_box->setVisible(paged);
    if (paged)
        bar.lbl_page->setText(
            QStringLiteral("%1 / %2").arg(w_.page_index + 1).arg(record->page_count));
    const bool animated = ok && record->animated;
    bar.btn_anim->setVisible(animated);
    if (animated)
        bar.btn_anim->setIcon(
            theme::icon(w_.anim_playing ? QStringLiteral("pause") : QStringLiteral("play")));
    if (!selected && w_.files.isEmpty()) {
        w_.empty->show();
        w_.refresh_recent();
        w_.position_overlays();
    }
    update_title();
    update_panels();
}

void Presentation::update_panels() {
    if (w_.isFullScreen()) return;
    w_.info_panel->setVisible(w_.actions->a_info->isChecked());
    const bool strip_on = w_.actions->a_thumbs->isChecked() && w_.files.size() > 1;
    w_.strip->setVisible(strip_on);
    if (strip_on) w_.strip->thumb_timer().start();
}

void Presentation::toggle_info(bool on) {
    w_.s->set(QStringLiteral("show_info"), on);
    update_panels();
}

void Presentation::toggle_thumbs(bool on) {
    w_.s->set(QStringLiteral("show_thumbs"), on);
    update_panels();
}

bool Presentation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == w_.canvas && event->type() == QEvent::MouseMove && w_.isFullScreen()) {
        if (w_.canvas->cursor().shape() == Qt::BlankCursor) w_.canvas->unsetCursor();
        cursor_timer_.start();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvane::viewer
