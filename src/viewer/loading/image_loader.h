#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include "decoders/decoded.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/loading/viewer_record.h"

class QThreadPool;
class QWidget;

namespace orvane::viewer {

class EarlyJpeg;

class EmptyState;
class ImageCanvas;
class Presentation;
class Settings;
class ThumbStrip;
class Toast;
class ViewerSignals;
class ViewerState;
class WindowHooks;

// Moving between images: shows cached records at once, else decodes on the window's decode pool
// (current image first by priority, neighbours preloaded in the direction of travel), drops stale
// results by request id and file stamp, caches under the byte budget and displays.
class ImageLoader : public QObject {
    Q_OBJECT

  public:
    ImageLoader(ViewerState& state, WindowHooks& hooks, Settings& settings, ImageCanvas& canvas,
                EmptyState& empty, Toast& toast, ThumbStrip& strip, Presentation& presentation,
                ViewerSignals& sig, QThreadPool& pool, QTimer& anim_timer, QTimer& loading_timer,
                QWidget& window);

    DecodeCache cache;                 // path -> record, least recently used first
    QSet<QString> pending;             // paths with a queued or running decode
    QHash<QString, quint64> load_ids;  // path -> id of the newest request
    int gen = 0;                       // generation of the last request for the current image

    // Next (+1) or previous (-1) image, wrapping when the settings or a slideshow allow.
    void step(int delta);
    // Shows entry i of the window's files; direction steers the preload.
    void go(int i, int direction = 1);
    // Queues a decode of path unless one is pending (or force). Generation >= 0 is an explicit
    // request (priority min(100000, generation)), -1 a preload (priority -1).
    void request(const QString& path, int generation,
                 std::optional<decoders::DecodeOptions> options = std::nullopt, bool force = false);
    // Queues the neighbours of the current entry that are neither cached nor pending.
    void preload(int direction);
    // Handler of ViewerSignals::loaded.
    void on_loaded(const QString& path, orvane::viewer::RecordPtr record, int generation);
    void cache_put(const QString& path, RecordPtr record);
    // The cached record of path holds more or fewer pixels than when stored (pages rendered).
    void record_grew(const QString& path);
    void display(RecordPtr record);
    void show_empty();
    // Forgets every request on its way (the list of files is being replaced, the window closes):
    // drops the pool's queue, tells running decodes to stop and clears pending and load_ids, so
    // late results fail the request-id test.
    void forget_requests();
    // Stops the decodes nobody waits for any more: every pending path further than two entries
    // from the current one (preloads reach two ahead) is abandoned as if never requested.
    void abandon_distant();
    // Stops the loading notice and hides the toast when it still shows it.
    void end_loading_notice();
    // The window's first frame is on the screen: a quick picture held for it is released.
    void on_first_frame();

    quint64 last_request_id() const { return load_serial_; }

    // When on, an image requested while nothing is on display is first painted from a quick
    // picture fitted to the canvas, replaced by its full decode when that arrives (the start of
    // the application turns it on). The full decode and the preloads are asked for once the quick
    // picture is in, and when it came before the window's first frame once that frame is on the
    // screen, so that they do not take the processor from it.
    // early: the launch's decode of the photo it was asked for, used by that path's quick picture.
    void set_quick_first_paint(bool on, std::shared_ptr<EarlyJpeg> early = nullptr) {
        quick_first_paint_ = on;
        early_ = std::move(early);
    }

  private:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    void abandon(const QString& path);
    // After records left the cache or a decode finished: the heaps give their free room back a
    // moment later, once for a burst.
    void after_evictions(qint64 evictions_before);
    void after_decode_arrived();
    // Starts the quick picture of path; false when the canvas has no size yet.
    bool request_preview(const QString& path);
    void on_preview(const QString& path, const RecordPtr& record);
    // The held image's full decode and preloads start now, if it is still the current one.
    void release_held();

    ViewerState& state_;
    WindowHooks& hooks_;
    Settings& settings_;
    ImageCanvas& canvas_;
    EmptyState& empty_;
    Toast& toast_;
    ThumbStrip& strip_;
    Presentation& presentation_;
    ViewerSignals& sig_;
    QThreadPool& pool_;
    QTimer& anim_timer_;
    QTimer& loading_timer_;
    QWidget& window_;
    quint64 load_serial_ = 0;
    QHash<QString, CancelFlag> cancels_;  // path -> stop flag of its newest request
    bool quick_first_paint_ = false;
    std::shared_ptr<EarlyJpeg> early_;
    // The image whose full decode and preloads wait for its quick picture.
    struct Held {
        QString path;
        int direction = 0;
        bool until_first_frame = false;  // its quick picture waits for the first frame
    };
    std::optional<Held> held_;
    // Direction of a preload waiting for the strip's first view of a new list, if any.
    std::optional<int> held_preload_;
    QTimer heap_timer_;  // single-shot: release the heaps' free room
};

}  // namespace orvane::viewer
