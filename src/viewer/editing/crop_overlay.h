#pragma once

#include <optional>

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "writers/crop_geometry.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvane::viewer {

class ImageCanvas;

// The crop mode over the canvas: the rectangle with its handles over the picture as the view
// shows it (turn and mirrors applied), the outside darkened, the size in pixels while dragging,
// and a bar with the ratio, the snap onto the JPEG's block grid and the ways to apply. Enter
// applies (into the file when that is offered, else as a new file), Esc cancels.
// The rectangle is kept in the pixels of the shown image.
class CropOverlay : public QWidget {
    Q_OBJECT

  public:
    explicit CropOverlay(ImageCanvas& canvas);

    // Starts over the whole shown image. in_place: the file can take the crop; note: a line
    // saying why it cannot (empty when it can).
    void start(bool in_place, const QString& note);
    // The rectangle in the shown image's pixels.
    QRect crop() const { return crop_; }
    void set_crop(const QRect& rect);
    CropRatio ratio() const { return ratio_; }
    void set_ratio(CropRatio ratio);
    // Offers the snap when the rectangle is off the file's block grid: snapped is where the
    // button puts it (nothing hides the button).
    void offer_snap(std::optional<QRect> snapped);
    // The widget point of an image point, and back (for the tests and the pointer).
    QPointF to_widget(QPointF image_point) const;
    QPointF to_image(QPointF widget_point) const;
    QSize image_size() const;

  signals:
    void applyRequested(const QRect& rect, bool in_place);
    void cancelled();
    void cropChanged(const QRect& rect);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QRectF crop_on_widget() const;
    CropHandle handle_at(QPointF point) const;
    void place_bar();
    void changed();

    ImageCanvas& canvas_;
    QRect crop_;
    QSize started_size_;  // the shown image's size when the crop began
    CropRatio ratio_;
    bool in_place_ = false;
    std::optional<QRect> snapped_;
    // The drag under way: its handle, where it started and the rectangle then.
    CropHandle drag_ = CropHandle::None;
    QPointF drag_from_;
    QRect drag_start_;

    QWidget* bar_ = nullptr;
    QBoxLayout* bar_layout_ = nullptr;
    QComboBox* ratio_box_ = nullptr;
    QLabel* ratio_label_ = nullptr;
    QPushButton* cancel_btn_ = nullptr;
    QLabel* size_label_ = nullptr;
    QLabel* note_label_ = nullptr;
    QPushButton* snap_btn_ = nullptr;
    QPushButton* in_place_btn_ = nullptr;
    QPushButton* copy_btn_ = nullptr;
};

}  // namespace orvane::viewer
