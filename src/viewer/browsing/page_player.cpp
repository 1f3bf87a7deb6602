/*
 * Handles paging, animation playback and the view commands for the record that ViewerState marks
 * as current, reading and writing that shared state and passing images to the canvas. A page that
 * is not yet rendered is queued on the decode pool as a PageTask. Its result returns through
 * on_page, which stores it among the record's pages and shows it only if that page is still
 * selected. Animation plays by restarting anim_timer with each frame's own duration in anim_tick;
 * toggle_anim and frame_step start or stop that timer.
 */
#include "viewer/browsing/page_player.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include "viewer/browsing/page_task.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/window/presentation.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

QString zoom_label(double zoom) {
    const double percent = zoom * 100.0;
    if (zoom >= 0.1) return QString::number(std::nearbyint(percent), 'f', 0) + QLatin1Char('%');
    const double tenths = std::nearbyint(percent * 10.0) / 10.0;
    return QString::number(tenths, 'f', 1) + QLatin1Char('%');
}

PagePlayer::PagePlayer(ViewerState& state, WindowHooks& hooks, ImageCanvas& canvas, TopBar& topbar,
                       Presentation& presentation, ImageLoader& loader, ViewerSignals& sig,
                       QThreadPool& pool, QTimer& anim_timer, QTimer& loading_timer,
                       QObject* parent)
    : QObject(parent),
      state_(state),
      hooks_(hooks),
      canvas_(canvas),
      topbar_(topbar),
      presentation_(presentation),
      loader_(loader),
      sig_(sig),
      pool_(pool),
      anim_timer_(anim_timer),
      loading_timer_(loading_timer) {
    connect(&anim_timer_, &QTimer::timeout, this, &PagePlayer::anim_tick);
}

bool PagePlayer::animated_shown() const {
    return state_.current() && state_.current()->ok() && state_.current()->animated &&
           state_.current()->frames.size() > 1;
}

// Takes the duration list entry for the frame, or 100 when there is none, and raises it to at
// least 1 so a zero entry never makes a 0 ms timer; it needs a current record, which callers check
// through animated_shown.
int PagePlayer::frame_duration(int frame) const {
    return std::max(1, state_.current()->durations.value(frame, 100));
}

// Clamps the target to the record's pages, so stepping past either end does nothing; e.g. 5 pages
// at index 4 with delta +1 stays 4 and returns. The page label is updated at once, and a page
// already in the record's list is shown directly; otherwise the loading notice timer starts and a
// PageTask renders it.
void PagePlayer::go_page(int delta) {
    const RecordPtr record = state_.current();
    if (!record || !record->ok() || record->page_count <= 1 || !record->page_loader) return;
    const int i = std::clamp(state_.page_index() + delta, 0, record->page_count - 1);
    if (i == state_.page_index()) return;
    state_.set_page_index(i);
    topbar_.lbl_page->setText(QStringLiteral("%1 / %2").arg(i + 1).arg(record->page_count));
    for (const auto& [number, image] : record->pages) {
        if (number == i) {
            canvas_.set_image(image, false);
            return;
        }
    }
    loading_timer_.start();
    pool_.start(new PageTask(record, i, &sig_), 0);
}

void PagePlayer::on_page(const QString& path, int page, const QImage& image) {
    const RecordPtr record = state_.current();
    // Results for a record that is no longer current, or that arrive while closing, are dropped
    // unseen.
    if (state_.closing() || !record || record->path != path) return;
    // The notice ends for failures too, since a failed page still ends the wait.
    loader_.end_loading_notice();
    if (image.isNull()) {
        hooks_.show_toast(QStringLiteral("Não deu para abrir a página %1").arg(page + 1));
        return;
    }
    // Any older entry of this page is removed first so the list holds each page once, with the
    // newest last.
    PageList& pages = record->pages;
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [page](const auto& p) { return p.first == page; }),
                pages.end());
    pages.emplace_back(page, image);
    // Walking from newest to oldest, page 0 never uses up room, so up to PAGES_KEPT entries plus
    // page 0 remain; e.g. pages 0..13 after page 13 arrives keep 13 down to 2 and page 0, dropping
    // page 1.
    if (int(pages.size()) > PAGES_KEPT) {
        // Keep page 0, the page that just arrived and the pages inserted last.
        PageList kept;
        int room = PAGES_KEPT;
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
            if (it->first == 0 || it->first == page || room > 0) {
                kept.push_back(*it);
                if (it->first != 0) --room;
            }
        }
        std::reverse(kept.begin(), kept.end());
        pages = std::move(kept);
    }
    loader_.record_grew(path);
    // The user may have paged on while this page rendered; it is only stored then, not shown.
    if (page == state_.page_index()) canvas_.set_image(image, false);
}

void PagePlayer::anim_tick() {
    if (!animated_shown() || !state_.anim_playing()) return;
    const int count = int(state_.current()->frames.size());
    // Wraps to the first frame; each wrap counts one completed cycle, e.g. 3 frames at index 2 go
    // to 0 and the cycles rise by one.
    state_.set_anim_index((state_.anim_index() + 1) % count);
    if (state_.anim_index() == 0) state_.set_anim_cycles(state_.anim_cycles() + 1);
    canvas_.set_image(state_.current()->frames[state_.anim_index()], false);
    anim_timer_.start(frame_duration(state_.anim_index()));
}

void PagePlayer::toggle_anim() {
    if (!animated_shown()) return;
    state_.set_anim_playing(!state_.anim_playing());
    if (state_.anim_playing()) {
        // Resumes with the duration of the frame now on screen.
        anim_timer_.start(frame_duration(state_.anim_index()));
    } else {
        anim_timer_.stop();
    }
    hooks_.update_ui_state();
}

void PagePlayer::frame_step(int delta) {
    if (!animated_shown()) return;
    state_.set_anim_playing(false);
    anim_timer_.stop();
    const int count = int(state_.current()->frames.size());
    // The double modulo keeps negative steps in range: 5 frames at index 0 with delta -1 give (-1
    // % 5 + 5) % 5 = 4.
    state_.set_anim_index((((state_.anim_index() + delta) % count) + count) % count);
    canvas_.set_image(state_.current()->frames[state_.anim_index()], false);
    hooks_.show_toast(QStringLiteral("Quadro %1 / %2").arg(state_.anim_index() + 1).arg(count));
    hooks_.update_ui_state();
}

// Space first pauses or resumes a slideshow, then toggles a playing animation, and otherwise steps
// to the next image.
void PagePlayer::space() {
    if (presentation_.slideshow()) {
        presentation_.toggle_pause();
        return;
    }
    if (animated_shown()) {
        toggle_anim();
        return;
    }
    hooks_.step(+1);
}

void PagePlayer::on_zoom(double zoom) {
    topbar_.zoom_btn->setText(zoom_label(zoom));
}

void PagePlayer::zoom_to(double zoom) {
    canvas_.zoom_to(zoom);
}

// Without an image on the canvas there is nothing to turn, so the UI state is not refreshed
// either.
void PagePlayer::rotate(int degrees) {
    if (canvas_.image().isNull()) return;
    canvas_.rotate(degrees);
    hooks_.update_ui_state();
}

void PagePlayer::flip(bool horizontal) {
    if (canvas_.image().isNull()) return;
    canvas_.flip(horizontal);
    hooks_.update_ui_state();
}

}  // namespace orvane::viewer
