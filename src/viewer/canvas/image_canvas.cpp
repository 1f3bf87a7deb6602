/*
 * Paints one image through a view transform built from zoom, pan, a quarter-turn rotation and two
 * mirrors. Zoom changes go through set_zoom, which clamps the zoom, keeps the anchored point still
 * and reschedules the down-scaled copy. Below 100 %, a single-shot timer starts build_cache. That
 * function makes a smooth copy at device pixels on the canvas's one-thread pool, and on_copy
 * accepts the copy only if its serial and zoom still match. paintEvent uses that copy when it
 * matches the current zoom and density, and otherwise draws the full image through the transform.
 */
#include "viewer/canvas/image_canvas.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "theme/palette.h"
#include "viewer/canvas/smooth_copy.h"

namespace orvane::viewer {
namespace {

// Each zoom change restarts the single-shot timer, so during rapid zooming only the last zoom
// after this pause builds a copy.
constexpr int CACHE_DELAY_MS = 90;
// Below this zoom the canvas paints from a smooth down-scaled copy.
constexpr double COPY_BELOW = 0.999;
// From this zoom up, magnified pixels are drawn hard.
constexpr double SMOOTH_BELOW = 4.0;

// A 16 by 16 tile with two light 8 by 8 quadrants on one diagonal, repeated as the checker
// pattern.
QBrush make_checker_brush() {
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(QColor(0xc9, 0xce, 0xd6));
    const QColor light(0xee, 0xf0, 0xf3);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if ((x < 8) == (y < 8)) tile.setPixelColor(x, y, light);
        }
    }
    return QBrush(tile);
}

// std::nearbyint uses the current rounding mode, which by default rounds halves to even.
int round_half_even(double v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

ImageCanvas::ImageCanvas(QWidget* parent) : QWidget(parent), _checker_brush(make_checker_brush()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    _cache_timer.setSingleShot(true);
    _cache_timer.setInterval(CACHE_DELAY_MS);
    connect(&_cache_timer, &QTimer::timeout, this, &ImageCanvas::build_cache);
    _copy_pool.setMaxThreadCount(1);
}

ImageCanvas::~ImageCanvas() {
    // A copy on its way stops at its next row; none may report to a canvas being destroyed.
    cancel_copy();
    _copy_pool.waitForDone();
}

void ImageCanvas::set_message(const QString& text) {
    _message = text;
    update();
}

// A new frame of equal pixel size without reset keeps zoom, pan and fit mode, so animation frames
// and pages do not jump; only fit mode recomputes the zoom.
void ImageCanvas::set_image(const QImage& img, bool reset) {
    const bool same_size = !_img.isNull() && !img.isNull() && _img.size() == img.size();
    _img = img;
    drop_cache();
    _message.clear();
    if (reset || !same_size) {
        if (reset) {
            _rot = 0;
            _fh = false;
            _fv = false;
        }
        _fit = true;
        _pan = QPointF(0, 0);
    }
    if (_fit) _zoom = fit_zoom();
    clamp_pan();
    schedule_cache();
    emit zoomChanged(_zoom);
    update();
    emit imageChanged(reset);
}

void ImageCanvas::clear() {
    _img = QImage();
    drop_cache();
    update();
    emit imageChanged(true);
}

QSizeF ImageCanvas::rotated_size() const {
    // A 1 by 1 size without an image keeps the zoom divisions and pan limits finite.
    if (_img.isNull()) return {1.0, 1.0};
    const bool swap = _rot == 90 || _rot == 270;
    return swap ? QSizeF(_img.height(), _img.width()) : QSizeF(_img.width(), _img.height());
}

// Example: an 800 by 600 widget and a 4000 by 3000 image give 0.2; a 400 by 300 image gives 2.0,
// capped to 1.0 unless upscale_small.
double ImageCanvas::fit_zoom() const {
    if (_img.isNull()) return 1.0;
    const QSizeF s = rotated_size();
    double z = std::min(std::max(1, width()) / std::max(1.0, s.width()),
                        std::max(1, height()) / std::max(1.0, s.height()));
    if (!upscale_small) z = std::min(z, 1.0);
    return std::max(MIN_ZOOM, z);
}

void ImageCanvas::zoom_fit() {
    _fit = true;
    _pan = QPointF(0, 0);
    set_zoom(fit_zoom(), std::nullopt);
}

void ImageCanvas::zoom_fill() {
    if (_img.isNull()) return;
    const QSizeF s = rotated_size();
    // Takes the larger ratio so the image covers the whole widget, cropping the overflow.
    const double z =
        std::max(width() / std::max(1.0, s.width()), height() / std::max(1.0, s.height()));
    _fit = false;
    _pan = QPointF(0, 0);
    set_zoom(z, std::nullopt);
}

void ImageCanvas::zoom_actual(std::optional<QPointF> at) {
    _fit = false;
    set_zoom(1.0, at);
}

// The 0.1 % tolerance makes a zoom already on a step move to the next one, e.g. 1.0 goes up to
// 1.25. Past the last step up it goes to MAX_ZOOM, and below 0.02 it goes to MIN_ZOOM.
void ImageCanvas::zoom_step(int direction, std::optional<QPointF> at) {
    const double z = _zoom;
    double next = 0.0;
    if (direction > 0) {
        next = MAX_ZOOM;
        for (double s : ZOOM_STEPS) {
            if (s > z * 1.001) {
                next = s;
                break;
            }
        }
    } else {
        next = MIN_ZOOM;
        for (auto it = ZOOM_STEPS.rbegin(); it != ZOOM_STEPS.rend(); ++it) {
            if (*it < z * 0.999) {
                next = *it;
                break;
            }
        }
    }
    _fit = false;
    set_zoom(next, at);
}

void ImageCanvas::zoom_by(double factor, std::optional<QPointF> at) {
    _fit = false;
    set_zoom(_zoom * factor, at);
}

void ImageCanvas::zoom_to(double factor) {
    _fit = false;
    set_zoom(factor, std::nullopt);
}

void ImageCanvas::set_zoom(double z, std::optional<QPointF> at) {
    if (_img.isNull()) return;
    // NaN is rejected before std::clamp, which cannot order it.
    if (std::isnan(z)) return;
    z = std::clamp(z, MIN_ZOOM, MAX_ZOOM);
    const double old = _zoom;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF rel = at.value_or(centre) - centre;
    // Keeps the image point under the anchor fixed: its offset from the anchor scales with the
    // zoom ratio. E.g. anchor 100 px right of centre, pan 0, zoom 1 to 2: pan becomes 100 - 100*2
    // = -100.
    _pan = rel - (rel - _pan) * (z / old);
    _zoom = z;
    clamp_pan();
    if (!_cache.isNull() && _cache_zoom != z) drop_cache();
    schedule_cache();
    emit zoomChanged(z);
    update();
}

// Pan may move the image at most half its overflow each way, e.g. a 1000 px wide image in an 800
// px widget allows ±100; an image smaller than the widget stays centred.
void ImageCanvas::clamp_pan() {
    const QSizeF s = rotated_size();
    const double sw = s.width() * _zoom;
    const double sh = s.height() * _zoom;
    const double mx = std::max(0.0, (sw - width()) / 2.0);
    const double my = std::max(0.0, (sh - height()) / 2.0);
    _pan.setX(std::clamp(_pan.x(), -mx, mx));
    _pan.setY(std::clamp(_pan.y(), -my, my));
}

void ImageCanvas::rotate(int degrees) {
    // Only quarter turns are meaningful; anything else goes to the nearest one.
    const int quarter = static_cast<int>(std::lround(degrees / 90.0)) * 90;
    // Adding 360 before the second modulo maps negative turns into 0..270, e.g. 0 - 90 gives 270.
    _rot = ((_rot + quarter) % 360 + 360) % 360;
    drop_cache();
    if (_fit) _zoom = fit_zoom();
    clamp_pan();
    schedule_cache();
    emit zoomChanged(_zoom);
    update();
}

void ImageCanvas::flip(bool horizontal) {
    if (horizontal) {
        _fh = !_fh;
    } else {
        _fv = !_fv;
    }
    // The copy is painted through transform_for, which includes the mirrors, so a flip needs no
    // new copy.
    update();
}

void ImageCanvas::reset_transform() {
    _rot = 0;
    _fh = false;
    _fv = false;
    zoom_fit();
    update();
}

// QTransform products apply left to right: the image is centred on the origin, scaled, rotated and
// mirrored, then moved to the widget centre plus pan.
QTransform ImageCanvas::transform_for(double z, double w, double h) const {
    QTransform rotation;
    rotation.rotate(_rot);
    return QTransform::fromTranslate(-w / 2.0, -h / 2.0) * QTransform::fromScale(z, z) * rotation *
           QTransform::fromScale(_fh ? -1.0 : 1.0, _fv ? -1.0 : 1.0) *
           QTransform::fromTranslate(width() / 2.0 + _pan.x(), height() / 2.0 + _pan.y());
}

QImage ImageCanvas::transformed_image() const {
    if (_img.isNull()) return {};
    if (!has_transform()) return _img;
    // Quarter turns and mirrors move whole pixels: done exactly, without resampling, so that a
    // copied or saved image keeps every colour value.
    QTransform t;
    t.rotate(_rot);
    t = t * QTransform::fromScale(_fh ? -1.0 : 1.0, _fv ? -1.0 : 1.0);
    return _img.transformed(t, Qt::FastTransformation);
}

QRectF ImageCanvas::image_rect_on_screen() const {
    if (_img.isNull()) return {};
    const QRectF r(0, 0, _img.width(), _img.height());
    return transform_for(_zoom, r.width(), r.height()).mapRect(r);
}

bool ImageCanvas::can_pan() const {
    const QRectF r = image_rect_on_screen();
    // The 1 px tolerance keeps rounding from offering a pan for an image that fits.
    return r.width() > width() + 1 || r.height() > height() + 1;
}

void ImageCanvas::drop_cache() {
    cancel_copy();
    _cache = QImage();
    _cache_zoom = 0.0;
}

// A new serial makes any result already queued from an earlier copy be ignored, and the stop flag
// tells the running worker to give up. Clearing the pointer makes copy_pending false.
void ImageCanvas::cancel_copy() {
    ++_copy_serial;
    if (_copy_stop) _copy_stop->store(true);
    _copy_stop.reset();
}

void ImageCanvas::schedule_cache() {
    if (!_img.isNull() && _zoom < COPY_BELOW) _cache_timer.start();
}

void ImageCanvas::build_cache() {
    cancel_copy();
    if (_img.isNull() || _zoom >= COPY_BELOW) return;
    // The copy is made in device pixels so that a high-density screen shows it sharp. When the
    // device scale is not a reduction the full image is drawn directly instead: a copy would only
    // be an enlargement, and could be larger than the image itself.
    const double dpr = devicePixelRatioF();
    // Example: zoom 0.6 on a density-2 screen gives 1.2, so no copy is made; zoom 0.25 at density
    // 2 gives 0.5, and a 4000 by 3000 image yields a 2000 by 1500 copy.
    if (_zoom * dpr >= COPY_BELOW) {
        drop_cache();
        return;
    }
    const QSize size(std::max(1, round_half_even(_img.width() * _zoom * dpr)),
                     std::max(1, round_half_even(_img.height() * _zoom * dpr)));
    // The worker shares the image read-only; a result that arrives after the image, the zoom or
    // the density changed carries an old serial and is dropped.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    _copy_stop = stop;
    const quint64 serial = _copy_serial;
    const double zoom = _zoom;
    // The image travels into the worker by value; a copy stopped midway is never reported.
    _copy_pool.start([this, stop, serial, zoom, dpr, size, image = _img] {
        const QImage copy = smooth_copy(image, size, *stop);
        if (stop->load()) return;
        QMetaObject::invokeMethod(
            this, [this, serial, copy, zoom, dpr] { on_copy(serial, copy, zoom, dpr); },
            Qt::QueuedConnection);
    });
}

// Only the newest copy clears the stop pointer, and it is kept only if the image still exists and
// the zoom has not moved since the copy was requested.
void ImageCanvas::on_copy(quint64 serial, const QImage& copy, double zoom, double dpr) {
    if (serial != _copy_serial) return;
    _copy_stop.reset();
    if (copy.isNull() || _img.isNull() || zoom != _zoom) return;
    _cache = copy;
    _cache.setDevicePixelRatio(dpr);
    _cache_zoom = zoom;
    _cache_dpr = dpr;
    update();
    emit scaledCopyReady();
}

void ImageCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool checker_bg = background == QLatin1String("xadrez");
    if (checker_bg) {
        p.fillRect(rect(), _checker_brush);
    } else {
        p.fillRect(rect(), theme::background_colour(background));
    }
    if (_img.isNull()) {
        if (!_message.isEmpty()) {
            p.setPen(QColor(QLatin1String(theme::MUTED)));
            QFont f = font();
            f.setPointSize(12);
            p.setFont(f);
            p.drawText(rect().adjusted(40, 40, -40, -40), Qt::AlignCenter | Qt::TextWordWrap,
                       _message);
        }
        return;
    }
    // A checker under transparent images is drawn only where the image lies on screen, and not
    // when the whole background is already the checker.
    if (checker_alpha && _img.hasAlphaChannel() && !checker_bg) {
        p.fillRect(image_rect_on_screen().intersected(QRectF(rect())), _checker_brush);
    }
    const double dpr = devicePixelRatioF();
    // The copy already has the zoom in its pixels, so it is drawn at scale 1.0 with its logical
    // size, the device pixels divided by the density.
    if (!_cache.isNull() && std::abs(_cache_zoom - _zoom) < 1e-6) {
        if (_cache_dpr == dpr) {
            const double w = _cache.width() / dpr;
            const double h = _cache.height() / dpr;
            p.setTransform(transform_for(1.0, w, h));
            p.drawImage(QRectF(0, 0, w, h), _cache);
            return;
        }
        // The widget moved to a screen of another density: make the copy again.
        _cache_timer.start();
    }
    // Below 4x the image is smoothed; from there up each pixel shows as a hard square.
    p.setRenderHint(QPainter::SmoothPixmapTransform, _zoom < SMOOTH_BELOW);
    p.setTransform(transform_for(_zoom, _img.width(), _img.height()));
    p.drawImage(QRectF(0, 0, _img.width(), _img.height()), _img);
}

void ImageCanvas::resizeEvent(QResizeEvent* event) {
    // Only fit mode follows the widget size; a free zoom keeps its factor and only the pan limits
    // change.
    if (_fit) {
        _zoom = fit_zoom();
        drop_cache();
        schedule_cache();
        emit zoomChanged(_zoom);
    }
    clamp_pan();
    QWidget::resizeEvent(event);
}

void ImageCanvas::wheelEvent(QWheelEvent* event) {
    if (_img.isNull()) {
        QWidget::wheelEvent(event);
        return;
    }
    int dy = event->angleDelta().y();
    // A horizontal-only scroll also counts, so a sideways wheel or swipe still zooms or navigates.
    if (dy == 0) dy = event->angleDelta().x();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (wheel_zooms || ctrl) {
        // A factor of 1.0015 per unit gives about 1.2 per 120-unit notch, and the inverse for a
        // notch the other way.
        if (dy != 0) zoom_by(std::pow(1.0015, dy), event->position());
    } else {
        // Small deltas are summed until one full notch of 120; scrolling up goes to the previous
        // image, down to the next.
        _wheel_acc += dy;
        if (std::abs(_wheel_acc) >= 120) {
            emit navigate(_wheel_acc > 0 ? -1 : 1);
            _wheel_acc = 0;
        }
    }
    event->accept();
}

bool ImageCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative change, so 1 + value is the factor for this event.
            zoom_by(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void ImageCanvas::update_hover_cursor() {
    setCursor(can_pan() ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void ImageCanvas::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton b = event->button();
    if (b == Qt::LeftButton && can_pan()) {
        _drag_from = event->position();
        setCursor(Qt::ClosedHandCursor);
    } else if (b == Qt::BackButton) {
        emit navigate(-1);
    } else if (b == Qt::ForwardButton) {
        emit navigate(1);
    } else if (b == Qt::MiddleButton && !_img.isNull()) {
        if (!_fit) {
            zoom_fit();
        } else {
            zoom_actual(event->position());
        }
    }
    QWidget::mousePressEvent(event);
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (_drag_from) {
        const QPointF pos = event->position();
        _pan += pos - *_drag_from;
        _drag_from = pos;
        // Dragging leaves fit mode so a later resize keeps the panned view.
        _fit = false;
        clamp_pan();
        update();
    } else {
        update_hover_cursor();
    }
    QWidget::mouseMoveEvent(event);
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _drag_from) {
        _drag_from.reset();
        update_hover_cursor();
    }
    QWidget::mouseReleaseEvent(event);
}

void ImageCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void ImageCanvas::contextMenuEvent(QContextMenuEvent* event) {
    emit contextRequested(event->globalPos());
    event->accept();
}

}  // namespace orvane::viewer
