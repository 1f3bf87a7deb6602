#include "viewer/loading/image_loader.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QThreadPool>
#include <QTimer>

#include "settings/settings.h"
#include "viewer/browsing/file_order.h"
#include "viewer/browsing/file_stamp.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/early_jpeg.h"
#include "viewer/loading/heap_release.h"
#include "viewer/loading/load_task.h"
#include "viewer/loading/preview_task.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/presentation.h"
#include "viewer/window/toast.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

namespace {
const QString LOADING = QStringLiteral("Carregando…");
// How long opening the launch's photo may wait for its early decode to end.
constexpr std::chrono::milliseconds EARLY_WAIT_MS{250};
// How long a full decode waits for the window's first frame at most (a window that is never
// painted, such as a minimised one, must not hold it).
constexpr int FIRST_FRAME_WAIT_MS = 1000;
}  // namespace

ImageLoader::ImageLoader(ViewerState& state, WindowHooks& hooks, Settings& settings,
                         ImageCanvas& canvas, EmptyState& empty, Toast& toast, ThumbStrip& strip,
                         Presentation& presentation, ViewerSignals& sig, QThreadPool& pool,
                         QTimer& anim_timer, QTimer& loading_timer, QWidget& window)
    : QObject(&window),
      state_(state),
      hooks_(hooks),
      settings_(settings),
      canvas_(canvas),
      empty_(empty),
      toast_(toast),
      strip_(strip),
      presentation_(presentation),
      sig_(sig),
      pool_(pool),
      anim_timer_(anim_timer),
      loading_timer_(loading_timer),
      window_(window) {
    limit_heap_retention();
    heap_timer_.setSingleShot(true);
    heap_timer_.setInterval(500);
    connect(&heap_timer_, &QTimer::timeout, this, [] { release_free_heap(); });
    connect(&loading_timer_, &QTimer::timeout, this, [this] {
        if (!state_.closing()) hooks_.show_toast(LOADING, 60000);
    });
    connect(&strip_, &ThumbStrip::filled, this, [this] {
        if (!held_preload_) return;
        const int direction = *held_preload_;
        held_preload_.reset();
        preload(direction);
    });
}

void ImageLoader::on_first_frame() {
    if (held_ && held_->until_first_frame) release_held();
}

void ImageLoader::end_loading_notice() {
    loading_timer_.stop();
    if (toast_.text() == LOADING) toast_.hide_toast();
}

void ImageLoader::step(int delta) {
    const int n = int(state_.files().size());
    if (n == 0) return;
    int i = state_.index() + delta;
    if (i < 0 || i >= n) {
        if (!settings_.get_bool(QStringLiteral("wrap")) && !presentation_.slideshow()) {
            hooks_.show_toast(i < 0 ? QStringLiteral("Primeira foto da pasta")
                                    : QStringLiteral("Última foto da pasta"));
            return;
        }
        i = ((i % n) + n) % n;
    }
    go(i, delta);
}

void ImageLoader::go(int i, int direction) {
    if (state_.files().isEmpty() || i < 0 || i >= state_.files().size()) return;
    state_.set_index(i);
    hooks_.sync_strip();
    state_.set_page_index(0);
    hooks_.update_ui_state();  // title, counter and what the new position enables
    const QString path = state_.files()[i];
    if (RecordPtr record = cache.take_use(path)) {
        end_loading_notice();
        display(record);
    } else {
        ++gen;
        held_.reset();
        if (quick_first_paint_ && !state_.current() && request_preview(path)) {
            held_ = Held{path, direction};
        } else {
            request(path, gen);
        }
        loading_timer_.start();
        // Opening from the empty viewer: a dark canvas until the picture arrives, not the
        // welcome screen flashing first.
        empty_.hide();
    }
    if (!held_) preload(direction);
    abandon_distant();
}

void ImageLoader::request(const QString& path, int generation,
                          std::optional<decoders::DecodeOptions> options, bool force) {
    if (state_.closing()) return;
    if (pending.contains(path) && !force) return;
    pending.insert(path);
    decoders::DecodeOptions opts;
    if (options) {
        opts = *options;
    } else {
        opts.raw_full = settings_.get_bool(QStringLiteral("raw_full"));
    }
    // A forced request replaces the one on its way, whose result the request-id test would drop.
    if (const CancelFlag old = cancels_.value(path)) old->store(true);
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancels_[path] = cancel;
    opts.cancel = cancel;
    ++load_serial_;
    load_ids[path] = load_serial_;
    const int priority = generation >= 0 ? std::min(100000, generation) : -1;
    pool_.start(new LoadTask(path, opts, generation, &sig_, load_serial_), priority);
}

void ImageLoader::preload(int direction) {
    const int n = int(state_.files().size());
    if (n < 2 || state_.index() < 0) return;
    // Right after a new list is shown, the image on display and the strip's first view share the
    // processor; the neighbours follow once the strip is filled.
    if (strip_.filling()) {
        held_preload_ = direction;
        return;
    }
    const std::vector<int> offsets = direction != 0
                                         ? std::vector<int>{direction, -direction, 2 * direction}
                                         : std::vector<int>{1, -1};
    for (const int offset : offsets) {
        const int j = (((state_.index() + offset) % n) + n) % n;
        const QString& path = state_.files()[j];
        if (!cache.contains(path) && !pending.contains(path)) request(path, -1);
    }
}

void ImageLoader::on_loaded(const QString& path, RecordPtr record, int generation) {
    if (state_.closing() || !record) return;
    if (generation == PREVIEW_GENERATION) {
        on_preview(path, record);
        return;
    }
    const auto id = load_ids.constFind(path);
    if (id == load_ids.constEnd() || id.value() != record->request_id) return;
    load_ids.remove(path);
    pending.remove(path);
    cancels_.remove(path);
    after_decode_arrived();

    const bool is_current = path == state_.current_path();
    if (record->source_stamp != file_stamp(path)) {
        // The file changed (or vanished) while it was decoded: decode it again.
        if (is_current) request(path, gen);
        return;
    }
    cache_put(path, record);
    if (!is_current) return;
    end_loading_notice();
    const RecordPtr& shown = state_.current();
    if (!shown || shown->path != record->path || generation > 0 || !shown->ok()) display(record);
}

bool ImageLoader::request_preview(const QString& path) {
    const qreal dpr = std::max<qreal>(1.0, window_.devicePixelRatioF());
    const QSize box(int(canvas_.width() * dpr), int(canvas_.height() * dpr));
    if (box.isEmpty()) return false;
    std::shared_ptr<EarlyJpeg> early = std::exchange(early_, nullptr);
    if (early && early->path() == path && early->ready_within(EARLY_WAIT_MS)) {
        // The launch's decode is done (or nearly): its picture is on the canvas before the
        // window's first paint, instead of an empty window painted first and then again.
        const QImage picture = early->picture(box);
        if (!picture.isNull()) {
            QMetaObject::invokeMethod(
                this,
                [this, path, record = quick_record(path, picture)] { on_preview(path, record); },
                Qt::QueuedConnection);
            return true;
        }
    }
    // Otherwise the launch's decode goes with the quick picture's task whatever its path: the
    // task uses it only for its own file, and lets it go on its thread rather than waiting here.
    pool_.start(new PreviewTask(path, box, &sig_, std::move(early)), 100001);
    return true;
}

void ImageLoader::on_preview(const QString& path, const RecordPtr& record) {
    const bool current = path == state_.current_path();
    bool painted = false;
    // Shown only while its file is current and nothing of it is on display yet; never cached.
    if (record->ok() && current && !(state_.current() && state_.current()->path == path)) {
        end_loading_notice();
        display(record);
        loading_timer_.stop();
        // On the screen before the full decode starts taking the processor.
        canvas_.repaint();
        painted = true;
    }
    if (!held_ || held_->path != path) return;
    if (painted && !hooks_.first_frame_shown()) {
        // A window not yet exposed paints nothing here: the picture reaches the screen with the
        // window's first frame, which the full decode would slow down.
        held_->until_first_frame = true;
        QTimer::singleShot(FIRST_FRAME_WAIT_MS, this, [this, path] {
            if (held_ && held_->path == path && held_->until_first_frame) release_held();
        });
        return;
    }
    // The quick picture is in (or failed): the full decode and the neighbours follow now.
    release_held();
}

void ImageLoader::release_held() {
    if (!held_) return;
    const Held held = *std::exchange(held_, std::nullopt);
    if (held.path != state_.current_path()) return;
    request(held.path, gen);
    preload(held.direction);
}

void ImageLoader::cache_put(const QString& path, RecordPtr record) {
    const qint64 before = cache.evictions();
    cache.put(path, std::move(record), state_.current_path());
    after_evictions(before);
}

void ImageLoader::after_evictions(qint64 evictions_before) {
    if (cache.evictions() != evictions_before) heap_timer_.start();
}

void ImageLoader::after_decode_arrived() {
    // The decoder's working memory was freed on its thread; give it back once decoding pauses.
    heap_timer_.start();
}

void ImageLoader::record_grew(const QString& path) {
    const qint64 before = cache.evictions();
    cache.recount(path, state_.current_path());
    after_evictions(before);
}

void ImageLoader::display(RecordPtr record) {
    state_.set_current(record);
    anim_timer_.stop();
    state_.set_anim_playing(false);
    state_.set_anim_index(0);
    state_.set_anim_cycles(0);
    empty_.hide();
    if (record->ok()) {
        canvas_.set_image(record->frames.first(), true);
        if (record->animated && record->frames.size() > 1) {
            state_.set_anim_playing(true);
            anim_timer_.start(std::max(1, record->durations.value(0, 100)));
        }
        if (record->pages.empty()) record->pages.emplace_back(0, record->frames.first());
    } else {
        canvas_.clear();
        canvas_.set_message(QStringLiteral("Não foi possível abrir “") +
                            display_name(record->path) + QStringLiteral("”.\n\n") + record->error);
    }
    hooks_.fill_info(record);
    hooks_.update_ui_state();
}

void ImageLoader::show_empty() {
    state_.set_current(nullptr);
    state_.set_index(-1);
    state_.set_files({});
    anim_timer_.stop();
    state_.set_anim_playing(false);
    canvas_.clear();
    canvas_.set_message(QString());
    hooks_.rebuild_strip();
    hooks_.refresh_recent();
    empty_.show();
    hooks_.position_overlays();
    hooks_.fill_info(nullptr);
    hooks_.update_ui_state();
}

void ImageLoader::forget_requests() {
    held_preload_.reset();
    pool_.clear();
    held_.reset();
    for (const CancelFlag& flag : std::as_const(cancels_)) flag->store(true);
    cancels_.clear();
    pending.clear();
    load_ids.clear();
}

void ImageLoader::abandon_distant() {
    const int n = int(state_.files().size());
    if (state_.index() < 0 || n == 0) return;
    QSet<QString> wanted;
    for (int offset = -2; offset <= 2; ++offset)
        wanted.insert(state_.files()[(((state_.index() + offset) % n) + n) % n]);
    const QSet<QString> on_the_way = pending;
    for (const QString& path : on_the_way) {
        if (!wanted.contains(path)) abandon(path);
    }
}

void ImageLoader::abandon(const QString& path) {
    if (const CancelFlag flag = cancels_.take(path)) flag->store(true);
    pending.remove(path);
    load_ids.remove(path);  // its result, a failure now, is dropped on arrival
}

}  // namespace orvane::viewer
