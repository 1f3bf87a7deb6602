#pragma once

#include <atomic>
#include <memory>

#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include "writers/histogram.h"

namespace orvane::viewer {

// The histogram over the canvas's corner: red, green, blue and luminance of the shown image, with
// the clipped shadows and highlights marked at the ends. Counting runs on a worker of its own
// once the image is on screen; a newer image drops an older count.
class HistogramOverlay : public QWidget {
    Q_OBJECT

  public:
    explicit HistogramOverlay(QWidget* canvas);
    ~HistogramOverlay() override;

    // Counts image (a null image clears the overlay). Returns at once.
    void set_image(const QImage& image);
    // The last histogram received (empty until the first count arrives).
    const Histogram& histogram() const { return histogram_; }
    bool counting() const { return token_ != done_token_; }
    // Keeps the overlay in the canvas's top-left corner.
    void place();

    // The share of pixels at an end above which it is marked as clipped.
    static constexpr double CLIP_MARK = 0.002;

  signals:
    void histogramReady();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void on_counted(quint64 token, const Histogram& histogram);

    QThreadPool pool_;  // one thread
    quint64 token_ = 0, done_token_ = 0;
    std::shared_ptr<std::atomic<quint64>> newest_ = std::make_shared<std::atomic<quint64>>(0);
    Histogram histogram_;
};

}  // namespace orvane::viewer
