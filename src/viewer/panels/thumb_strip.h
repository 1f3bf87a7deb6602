#pragma once

#include <functional>

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QTimer>

class QThreadPool;

namespace orvane::viewer {

class ViewerSignals;
class ViewerState;
class WindowHooks;

// Strip thumbnail box.
inline constexpr int THUMB_W = 96;
inline constexpr int THUMB_H = 72;
// How long the first view of a new list may hold other background work back.
inline constexpr int FILL_WAIT_MS = 1500;

// The strip below the canvas: one item per entry of the window's files, the current one selected
// and centred. Thumbnails are made lazily on a one-thread pool of its own: only the visible items
// and six on each side, centre first, 60 ms after the last scroll, resize or selection change.
// Results of an older list are recognised by the strip generation and dropped.
class ThumbStrip : public QListWidget {
    Q_OBJECT

  public:
    ThumbStrip(const ViewerState& state, WindowHooks& hooks, ViewerSignals& sig, QWidget* parent);

    // Starts a new generation (queued tasks dropped, every path may be asked again) and shows one
    // placeholder item per entry of the window's files.
    void rebuild();
    // Selects and centres the window's current entry, then schedules the visible thumbnails.
    void sync();
    // Scrolls so that the current entry is in the middle of the strip.
    void centre_current();
    // Starts tasks for the visible items and six of margin on each side, centre first.
    void request_visible();
    // Handler of ViewerSignals::thumb.
    void on_thumb(const QString& path, const QImage& image, int generation);
    // Asks for the thumbnail of path again (its file changed in place).
    void request_again(const QString& path);
    // Closing: the timer stops and queued tasks are dropped; wait() then waits for a running one.
    void stop();
    void wait();

    // The items in view when a new list was first shown are still waiting for their thumbnails
    // (for at most FILL_WAIT_MS); filled() follows.
    bool filling() const { return !filling_.isEmpty(); }

    int generation() const { return thumb_gen_; }
    const QSet<QString>& requested() const { return thumbs_requested_; }
    QTimer& thumb_timer() { return thumb_timer_; }
    const QPixmap& placeholder() const { return placeholder_; }

    // Replaces the way a thumbnail task is started (tests record the order instead).
    using TaskStarter = std::function<void(const QString& path, int generation)>;
    void set_task_starter(TaskStarter starter) { start_task_ = std::move(starter); }

  signals:
    // The first view of a new list has its thumbnails, or gave up waiting for them.
    void filled();

  protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void start_task(const QString& path);
    void make_placeholder();
    void end_fill();

    const ViewerState& state_;
    WindowHooks& hooks_;
    ViewerSignals& sig_;
    QThreadPool* thumb_pool_;
    QTimer thumb_timer_;
    int thumb_gen_ = 0;
    QSet<QString> thumbs_requested_;
    QSet<QString> filling_;  // paths of the first view of this generation still without an answer
    QTimer fill_timer_;
    QPixmap placeholder_;
    TaskStarter start_task_;
};

}  // namespace orvane::viewer
