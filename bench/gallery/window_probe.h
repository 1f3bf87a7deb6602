#pragma once

// What the gallery benchmarks watch in a real window: its paints, its cards' icons, and the
// process's memory.

#include <chrono>
#include <functional>

#include <QAbstractItemView>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "gallery/gallery_model.h"

namespace orvane::bench {

using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Calls `painted` after each complete repaint of a top-level window (all its widgets drawn and
// flushed to the backing store).
class PaintProbe : public QObject {
  public:
    PaintProbe(QWidget* window, std::function<void()> painted)
        : window_(window), painted_(std::move(painted)) {
        window_->installEventFilter(this);
    }
    ~PaintProbe() override { window_->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || event->type() != QEvent::UpdateRequest || inside_) return false;
        inside_ = true;
        const Clock::time_point start = Clock::now();
        static_cast<QObject*>(window_)->event(event);  // QWidget::event, through the public base
        paint_ms += ms_between(start, Clock::now());
        ++paints;
        inside_ = false;
        painted_();
        return true;
    }

  public:
    // Paints so far and the time they took, for telling the window's share from the rest.
    int paints = 0;
    double paint_ms = 0;

  private:
    QWidget* window_;
    std::function<void()> painted_;
    bool inside_ = false;
};

// Runs the event loop until `done` is called or `timeout_ms` pass; false on the timeout. The
// loop sleeps between events, so it takes no processor time from the pools being measured.
class Waiter {
  public:
    bool wait(int timeout_ms) {
        if (done_) return true;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop_, [this] { loop_.exit(1); });
        timer.start(timeout_ms);
        return loop_.exec() == 0;
    }
    void done() {
        done_ = true;
        loop_.exit(0);
    }
    void reset() { done_ = false; }

  private:
    QEventLoop loop_;
    bool done_ = false;
};

// Whether every card at least partly inside the view's viewport has its icon in the model.
inline bool visible_cards_have_icons(QAbstractItemView* view, gallery::GalleryModel* model) {
    const QRect area = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!view->visualRect(model->index(row)).intersects(area)) continue;
        if (!model->icons.contains(gallery::GalleryModel::key_of(model->rows[row]).text()))
            return false;
    }
    return true;
}

// Resident and peak resident memory of this process in MiB, from /proc/self/status.
struct Resident {
    double now = 0;
    double peak = 0;
};

inline Resident resident_mib() {
    Resident result;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return result;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts[0] == "VmRSS:") result.now = parts[1].toDouble() / 1024.0;
        if (parts[0] == "VmHWM:") result.peak = parts[1].toDouble() / 1024.0;
    }
    return result;
}

}  // namespace orvane::bench
