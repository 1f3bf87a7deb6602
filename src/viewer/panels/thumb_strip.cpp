#include "viewer/panels/thumb_strip.h"

#include <algorithm>
#include <vector>

#include <QPainter>
#include <QScrollBar>
#include <QThreadPool>
#include <QWheelEvent>

#include "theme/palette.h"
#include "viewer/browsing/file_order.h"
#include "viewer/panels/thumb_task.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

namespace {

constexpr int GRID_W = THUMB_W + 12;
constexpr int MARGIN_ITEMS = 6;

}  // namespace

ThumbStrip::ThumbStrip(const ViewerState& state, WindowHooks& hooks, ViewerSignals& sig,
                       QWidget* parent)
    : QListWidget(parent),
      state_(state),
      hooks_(hooks),
      sig_(sig),
      thumb_pool_(new QThreadPool(this)) {
    thumb_pool_->setMaxThreadCount(1);
    setObjectName(QStringLiteral("thumbStrip"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(THUMB_W, THUMB_H));
    setGridSize(QSize(GRID_W, THUMB_H + 12));
    setUniformItemSizes(true);
    setFixedHeight(THUMB_H + 30);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    thumb_timer_.setSingleShot(true);
    thumb_timer_.setInterval(60);
    connect(&thumb_timer_, &QTimer::timeout, this, &ThumbStrip::request_visible);
    fill_timer_.setSingleShot(true);
    fill_timer_.setInterval(FILL_WAIT_MS);
    connect(&fill_timer_, &QTimer::timeout, this, &ThumbStrip::end_fill);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, &thumb_timer_,
            qOverload<>(&QTimer::start));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int r = row(item);
        if (r >= 0) hooks_.go(r);
    });
    connect(&sig_, &ViewerSignals::thumb, this, &ThumbStrip::on_thumb, Qt::QueuedConnection);
    start_task_ = [this](const QString& path, int generation) {
        thumb_pool_->start(new ThumbTask(path, generation, &sig_));
    };
    make_placeholder();
}

void ThumbStrip::make_placeholder() {
    // Drawn at the screen's density so that its rounded corners stay crisp.
    const qreal dpr = std::max<qreal>(1.0, devicePixelRatioF());
    QPixmap pixmap(QSize(THUMB_W, THUMB_H) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QLatin1String(theme::SURFACE_2)));
    painter.drawRoundedRect(QRectF(2, 2, THUMB_W - 4, THUMB_H - 4), 6, 6);
    placeholder_ = pixmap;
}

void ThumbStrip::rebuild() {
    ++thumb_gen_;
    thumb_pool_->clear();
    thumbs_requested_.clear();
    end_fill();
    clear();
    const QIcon icon(placeholder_);
    for (const QString& path : state_.files()) {
        auto* item = new QListWidgetItem(icon, QString());
        item->setToolTip(display_name(path));
        item->setSizeHint(QSize(THUMB_W + 8, THUMB_H + 8));
        addItem(item);
    }
}

void ThumbStrip::sync() {
    const int index = state_.index();
    if (index < 0 || index >= count()) return;
    {
        const QSignalBlocker blocker(this);
        setCurrentRow(index);
    }
    scrollToItem(item(index), QAbstractItemView::PositionAtCenter);
    // A new list is filled at once; the delay only gathers the triggers of scrolling.
    if (thumbs_requested_.isEmpty()) {
        request_visible();
    } else {
        thumb_timer_.start();
    }
}

void ThumbStrip::centre_current() {
    if (QListWidgetItem* current = currentItem()) scrollToItem(current, PositionAtCenter);
}

void ThumbStrip::request_visible() {
    const int n = count();
    if (state_.closing() || !isVisible() || state_.files().isEmpty() || n == 0) return;
    const int mid_y = viewport()->height() / 2;
    const int width = viewport()->width();
    const QModelIndex at_first = indexAt(QPoint(4, mid_y));
    const QModelIndex at_last = indexAt(QPoint(width - 4, mid_y));
    int first = at_first.isValid() ? at_first.row() : -1;
    int last = at_last.isValid() ? at_last.row() : -1;
    if (first < 0) first = std::max(0, state_.index() - 10);
    if (last < 0) {
        last = std::min(n - 1, first + std::max(1, width / GRID_W));
        // At the end of the list the right edge holds no item; what is still in view is counted.
        const QRect view = viewport()->rect();
        while (last + 1 < n && visualItemRect(item(last + 1)).intersects(view)) ++last;
    }
    const int lo = std::max(0, first - MARGIN_ITEMS);
    const int hi = std::min(n - 1, last + MARGIN_ITEMS);
    // The middle of what is in view, so that the visible items come before the margin also at
    // the ends of the list, where the margin is one-sided.
    const int centre = (first + last) / 2;

    // The first view of a list: what is in view is awaited before other background work.
    const bool first_view = thumbs_requested_.isEmpty();
    std::vector<int> rows;
    for (int r = lo; r <= hi; ++r) rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), [centre](int a, int b) {
        return std::abs(a - centre) < std::abs(b - centre);
    });
    for (const int r : rows) {
        if (r >= state_.files().size()) continue;
        const QString& path = state_.files()[r];
        if (thumbs_requested_.contains(path)) continue;
        thumbs_requested_.insert(path);
        if (first_view && r >= first && r <= last) filling_.insert(path);
        start_task(path);
    }
    if (filling()) fill_timer_.start();
}

void ThumbStrip::end_fill() {
    const bool was_filling = !filling_.isEmpty() || fill_timer_.isActive();
    fill_timer_.stop();
    filling_.clear();
    if (was_filling) emit filled();
}

void ThumbStrip::start_task(const QString& path) {
    start_task_(path, thumb_gen_);
}

void ThumbStrip::request_again(const QString& path) {
    if (state_.closing() || !state_.files().contains(path)) return;
    thumbs_requested_.insert(path);
    start_task(path);
}

void ThumbStrip::on_thumb(const QString& path, const QImage& image, int generation) {
    if (state_.closing() || generation != thumb_gen_) return;
    if (filling_.remove(path) && filling_.isEmpty()) end_fill();
    if (image.isNull()) return;
    const int r = int(state_.files().indexOf(path));
    if (r < 0 || r >= count()) return;
    // Scaled for the screen's density: on a ratio of 2 the box has 192 x 144 device pixels and the
    // 192-pixel source fills it without being enlarged.
    const qreal dpr = std::max<qreal>(1.0, devicePixelRatioF());
    const QSize box = QSize(THUMB_W, THUMB_H) * dpr;
    const QImage scaled = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap(box);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.drawImage((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
                          scaled);
    }
    pixmap.setDevicePixelRatio(dpr);
    item(r)->setIcon(QIcon(pixmap));
}

void ThumbStrip::stop() {
    thumb_timer_.stop();
    fill_timer_.stop();
    filling_.clear();
    thumb_pool_->clear();
}

void ThumbStrip::wait() {
    thumb_pool_->waitForDone();
}

bool ThumbStrip::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        thumb_timer_.start();
    } else if (event->type() == QEvent::Wheel) {
        // The strip only scrolls sideways: a notch of 120 moves 120 pixels, away from the user
        // scrolls left.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - wheel->angleDelta().y());
        event->accept();
        return true;
    }
    return QListWidget::viewportEvent(event);
}

void ThumbStrip::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    // While hidden the strip has no width to centre in: the current entry is centred once shown.
    centre_current();
    thumb_timer_.start();
}

}  // namespace orvane::viewer
