#include "viewer/browsing/page_player.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/main_window.h"
#include "viewer/browsing/page_task.h"
#include "viewer/window/presentation.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"

namespace orvane::viewer {

QString zoom_label(double zoom) {
    const double percent = zoom * 100.0;
    if (zoom >= 0.1) return QString::number(std::nearbyint(percent), 'f', 0) + QLatin1Char('%');
    const double tenths = std::nearbyint(percent * 10.0) / 10.0;
    return QString::number(tenths, 'f', 1) + QLatin1Char('%');
}

PagePlayer::PagePlayer(MainWindow& window) : QObject(&window), w_(window) {
    connect(w_.anim_timer, &QTimer::timeout, this, &PagePlayer::anim_tick);
}

bool PagePlayer::animated_shown() const {
    return w_.current && w_.current->ok() && w_.current->animated && w_.current->frames.size() > 1;
}

int PagePlayer::frame_duration(int frame) const {
    return std::max(1, w_.current->durations.value(frame, 100));
}

void PagePlayer::go_page(int delta) {
    const RecordPtr record = w_.current;
    if (!record || !record->ok() || record->page_count <= 1 || !record->page_loader) return;
    const int i = std::clamp(w_.page_index + delta, 0, record->page_count - 1);
    if (i == w_.page_index) return;
    w_.page_index = i;
    w_.topbar->lbl_page->setText(QStringLiteral("%1 / %2").arg(i + 1).arg(record->page_count));
    for (const auto& [number, image] : record->pages) {
        if (number == i) {
            w_.canvas->set_image(image, false);
            return;
        }
    }
    w_.loading_timer->start();
    w_.pool->start(new PageTask(record, i, w_.sig), 0);
}

void PagePlayer::on_page(const QString& path, int page, const QImage& image) {
    const RecordPtr record = w_.current;
    if (w_.closing || !record || record->path != path) return;
    w_.loader->end_loading_notice();
    if (image.isNull()) {
        w_.show_toast(QStringLiteral("Não deu para abrir a página %1").arg(page + 1));
        return;
    }
    PageList& pages = record->pages;
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [page](const auto& p) { return p.first == page; }),
                pages.end());
    pages.emplace_back(page, image);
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
    w_.loader->record_grew(path);
    if (page == w_.page_index) w_.canvas->set_image(image, false);
}

void PagePlayer::anim_tick() {
    if (!animated_shown() || !w_.anim_playing) return;
    const int count = int(w_.current->frames.size());
    w_.anim_index = (w_.anim_index + 1) % count;
    if (w_.anim_index == 0) ++w_.anim_cycles;
    w_.canvas->set_image(w_.current->frames[w_.anim_index], false);
    w_.anim_timer->start(frame_duration(w_.anim_index));
}

void PagePlayer::toggle_anim() {
    if (!animated_shown()) return;
    w_.anim_playing = !w_.anim_playing;
    if (w_.anim_playing) {
        w_.anim_timer->start(frame_duration(w_.anim_index));
    } else {
        w_.anim_timer->stop();
    }
    w_.update_ui_state();
}

void PagePlayer::frame_step(int delta) {
    if (!animated_shown()) return;
    w_.anim_playing = false;
    w_.anim_timer->stop();
    const int count = int(w_.current->frames.size());
    w_.anim_index = (((w_.anim_index + delta) % count) + count) % count;
    w_.canvas->set_image(w_.current->frames[w_.anim_index], false);
    w_.show_toast(QStringLiteral("Quadro %1 / %2").arg(w_.anim_index + 1).arg(count));
    w_.update_ui_state();
}

void PagePlayer::space() {
    if (w_.presentation->slideshow()) {
        w_.presentation->toggle_pause();
        return;
    }
    if (animated_shown()) {
        toggle_anim();
        return;
    }
    w_.step(+1);
}

void PagePlayer::on_zoom(double zoom) {
    w_.topbar->zoom_btn->setText(zoom_label(zoom));
}

void PagePlayer::zoom_to(double zoom) {
    w_.canvas->zoom_to(zoom);
}

void PagePlayer::rotate(int degrees) {
    if (w_.canvas->image().isNull()) return;
    w_.canvas->rotate(degrees);
    w_.update_ui_state();
}

void PagePlayer::flip(bool horizontal) {
    if (w_.canvas->image().isNull()) return;
    w_.canvas->flip(horizontal);
    w_.update_ui_state();
}

}  // namespace orvane::viewer
