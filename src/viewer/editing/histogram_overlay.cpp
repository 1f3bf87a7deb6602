/*
 * Draws a histogram panel over the canvas and counts each new image off the interface thread.
 * set_image bumps token_, publishes it in the shared newest_ counter and hands a copy of the image
 * to a one-thread pool. A HistogramTask counts it unless newest_ has moved on, then sends the
 * result back by a queued call to on_counted. on_counted keeps the result only if its token is
 * still the latest, then repaints and emits histogramReady. The destructor stores 0, which matches
 * no task's token (tokens start at 1), drops tasks not yet started and waits for the running one.
 */
#include "viewer/editing/histogram_overlay.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QRunnable>

#include "theme/palette.h"

namespace orvane::viewer {

namespace {

// Panel size, its distance from the canvas's corner, and the inset of the curve area inside the
// panel.
constexpr int WIDTH = 276, HEIGHT = 132, MARGIN = 12, PAD = 10;

// Counts on the pool; the result goes back to the overlay's thread through a queued call, and a
// count that a newer image has overtaken stops early and reports nothing.
class HistogramTask : public QRunnable {
  public:
    HistogramTask(QImage image, quint64 token, std::shared_ptr<std::atomic<quint64>> newest,
                  QObject* receiver, std::function<void(quint64, const Histogram&)> deliver)
        : image_(std::move(image)),
          token_(token),
          newest_(std::move(newest)),
          receiver_(receiver),
          deliver_(std::move(deliver)) {}

    void run() override {
        // Checked before counting, so an image already replaced costs no work.
        if (newest_->load() != token_) return;
        const Histogram histogram = compute_histogram(image_);
        // Frees the image copy on the worker right away instead of keeping it until the task is
        // destroyed.
        image_ = QImage();
        // Checked again because a newer image may have arrived during the count; a stale result is
        // never posted.
        if (newest_->load() != token_) return;
        QMetaObject::invokeMethod(
            receiver_,
            [deliver = deliver_, token = token_, histogram] { deliver(token, histogram); },
            Qt::QueuedConnection);
    }

  private:
    QImage image_;
    quint64 token_;
    std::shared_ptr<std::atomic<quint64>> newest_;
    QObject* receiver_;
    std::function<void(quint64, const Histogram&)> deliver_;
};

// The outline of one channel's counts over area, on a square-root scale so that small counts
// still show beside a tall peak.
QPainterPath curve(const Histogram::Bins& bins, std::uint32_t peak, const QRectF& area) {
    QPainterPath path(area.bottomLeft());
    // A peak of 0 gives a scale of 0, so every bin draws at zero height and the outline lies flat
    // on the bottom.
    const double scale = peak ? 1.0 / std::sqrt(double(peak)) : 0;
    for (std::size_t i = 0; i < bins.size(); ++i) {
        // Dividing by 255 puts bin 0 on the left edge and, for 256 bins, the last bin on the right
        // edge.
        const double x = area.left() + area.width() * double(i) / 255.0;
        // Worked example: with peak 10000 the scale is 1/100, so a bin of 2500 reaches half the
        // height. The clamp matters because the end bins are left out of the peak and may exceed
        // it.
        const double h = std::min(1.0, std::sqrt(double(bins[i])) * scale);
        path.lineTo(x, area.bottom() - h * area.height());
    }
    path.lineTo(area.bottomRight());
    path.closeSubpath();
    return path;
}

}  // namespace

HistogramOverlay::HistogramOverlay(QWidget* canvas) : QWidget(canvas) {
    setObjectName(QStringLiteral("histogram"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With a single thread, counts run one at a time in the order they were started.
    pool_.setMaxThreadCount(1);
    resize(WIDTH, HEIGHT);
    hide();
}

HistogramOverlay::~HistogramOverlay() {
    newest_->store(0);
    pool_.clear();
    pool_.waitForDone();
}

void HistogramOverlay::set_image(const QImage& image) {
    ++token_;
    newest_->store(token_);
    if (image.isNull()) {
        histogram_ = {};
        // A null image marks itself done at once, so counting() turns false, but histogramReady is
        // not emitted.
        done_token_ = token_;
        update();
        return;
    }
    pool_.start(new HistogramTask(
        image, token_, newest_, this,
        [this](quint64 token, const Histogram& histogram) { on_counted(token, histogram); }));
}

void HistogramOverlay::on_counted(quint64 token, const Histogram& histogram) {
    // A reply for an older token is dropped; only the most recent set_image can fill the panel.
    if (token != token_) return;
    histogram_ = histogram;
    done_token_ = token;
    update();
    emit histogramReady();
}

void HistogramOverlay::place() {
    if (QWidget* canvas = parentWidget()) {
        // The width is held between 120 and WIDTH. On a 200 px canvas it is 176; on a 100 px
        // canvas it is 120, even though that overflows the canvas.
        const int w = std::min(WIDTH, std::max(120, canvas->width() - 2 * MARGIN));
        setGeometry(MARGIN, MARGIN, w, HEIGHT);
    }
    raise();
}

void HistogramOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor back(theme::SURFACE);
    back.setAlpha(215);
    p.setPen(QColor(theme::BORDER));
    p.setBrush(back);
    // The half-pixel inset centres the 1 px border on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The extra 4 px at the bottom leave room for the clipping triangles, drawn from 1 to 8 px
    // below the curve area.
    const QRectF area = QRectF(rect()).adjusted(PAD, PAD, -PAD, -PAD - 4);
    if (histogram_.pixels == 0) return;

    std::uint32_t peak = 0;
    for (const auto* bins : {&histogram_.red, &histogram_.green, &histogram_.blue})
        // The end bins are left out of the peak: a clipped end would flatten the rest.
        peak = std::max(peak, *std::max_element(bins->begin() + 1, bins->end() - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 241, 255, 70));
    p.drawPath(curve(histogram_.luma, peak, area));
    // Plus mode adds the channels where they overlap, so regions shared by all three brighten
    // toward white.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    const QColor channels[] = {QColor(220, 60, 60, 150), QColor(60, 200, 90, 150),
                               QColor(70, 120, 240, 150)};
    const Histogram::Bins* bins[] = {&histogram_.red, &histogram_.green, &histogram_.blue};
    for (int c = 0; c < 3; ++c) {
        p.setBrush(channels[c]);
        p.drawPath(curve(*bins[c], peak, area));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Clipping marks: a triangle under the end that holds more than a trace of the pixels.
    auto mark = [&](double x, bool on) {
        if (!on) return;
        QPainterPath triangle;
        triangle.moveTo(x, area.bottom() + 1);
        triangle.lineTo(x - 5, area.bottom() + 8);
        triangle.lineTo(x + 5, area.bottom() + 8);
        triangle.closeSubpath();
        p.setBrush(QColor(theme::DANGER));
        p.drawPath(triangle);
    };
    // The marks sit 5 px inside the ends so each 10 px wide triangle stays within the curve area.
    mark(area.left() + 5, histogram_.shadow_clip() > CLIP_MARK);
    mark(area.right() - 5, histogram_.highlight_clip() > CLIP_MARK);
}

}  // namespace orvane::viewer
