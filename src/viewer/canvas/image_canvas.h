#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include <QBrush>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QTransform>
#include <QWidget>

namespace orvane::viewer {

// Zoom factors of stepped zoom, ascending.
inline constexpr std::array<double, 25> ZOOM_STEPS{
    0.02, 0.05, 0.1, 0.125, 0.167, 0.25, 0.333, 0.5,  0.667, 0.75, 1.0,  1.25, 1.5,
    2.0,  3.0,  4.0, 5.0,   6.0,   8.0,  10.0,  12.0, 16.0,  20.0, 25.0, 32.0};
// Bounds of every explicit zoom change.
inline constexpr double MIN_ZOOM = 0.01;
inline constexpr double MAX_ZOOM = 32.0;

// The widget that shows one image: zoom (fit or free), pan, quarter-turn rotation and two mirrors,
// a smooth down-scaled copy for fast painting below 100 %, the chosen background and a centred
// message when there is no image. Knows nothing of files; reports requests through signals.
// The down-scaled copy is made on a worker of the canvas's own; until it arrives the image itself
// is painted through the view transform.
// Positions are widget coordinates; an omitted position means the widget centre.
class ImageCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit ImageCanvas(QWidget* parent = nullptr);
    ~ImageCanvas() override;

    // Display settings, written by the window from the settings store; repaint after changing.
    QString background = QStringLiteral("escuro");
    bool checker_alpha = true;
    bool upscale_small = false;
    bool wheel_zooms = true;

    // The current image (null when there is none).
    const QImage& image() const { return _img; }
    double zoom() const { return _zoom; }
    int rotation() const { return _rot; }
    // (horizontal, vertical) mirror flags.
    std::pair<bool, bool> flips() const { return {_fh, _fv}; }
    bool has_transform() const { return _rot != 0 || _fh || _fv; }
    bool fit_mode() const { return _fit; }
    QPointF pan() const { return _pan; }
    const QString& message() const { return _message; }
    // The down-scaled copy currently kept for painting (null when none), built at device pixels.
    const QImage& scaled_copy() const { return _cache; }
    // A down-scaled copy is scheduled or being made (scaledCopyReady or its drop follows).
    bool copy_pending() const { return _cache_timer.isActive() || _copy_stop != nullptr; }

    void set_message(const QString& text);
    // Shows img (a null image shows none). With reset, rotation and mirrors are cleared; with reset
    // or a different pixel size the view returns to fit mode, centred. Emits zoomChanged.
    void set_image(const QImage& img, bool reset = true);
    // Drops the image; message, zoom and transform stay.
    void clear();

    // The zoom that fits the rotated image into the widget (1.0 without an image). Never above 1.0
    // unless upscale_small; no upper bound otherwise.
    double fit_zoom() const;
    void zoom_fit();
    void zoom_fill();
    void zoom_actual(std::optional<QPointF> at = std::nullopt);
    void zoom_step(int direction, std::optional<QPointF> at = std::nullopt);
    void zoom_by(double factor, std::optional<QPointF> at = std::nullopt);
    // Free mode at an absolute zoom factor, anchored at the centre (the zoom menu's entries).
    void zoom_to(double factor);

    // degrees: a multiple of 90 (the window passes -90 or +90).
    void rotate(int degrees);
    void flip(bool horizontal);
    void reset_transform();

    // The image as shown, without zoom: rotated clockwise, then mirrored. Null without an image.
    QImage transformed_image() const;
    // Bounding rectangle of the image on the widget; empty without an image.
    QRectF image_rect_on_screen() const;
    bool can_pan() const;

  signals:
    // After set_image and clear; new_picture when the view was reset for it (not a further frame
    // of the same animation or page).
    void imageChanged(bool new_picture);
    void zoomChanged(double zoom);
    void navigate(int step);
    void doubleClicked();
    void contextRequested(QPoint global_pos);
    // A down-scaled copy arrived from its worker and is used for painting from now on.
    void scaledCopyReady();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void set_zoom(double z, std::optional<QPointF> at);
    void clamp_pan();
    QSizeF rotated_size() const;
    QTransform transform_for(double z, double w, double h) const;
    void drop_cache();
    void schedule_cache();
    void build_cache();
    void cancel_copy();
    void on_copy(quint64 serial, const QImage& copy, double zoom, double dpr);
    void update_hover_cursor();

    QImage _img;
    double _zoom = 1.0;
    bool _fit = true;
    QPointF _pan;
    int _rot = 0;
    bool _fh = false;
    bool _fv = false;
    std::optional<QPointF> _drag_from;
    QImage _cache;
    double _cache_zoom = 0.0;
    double _cache_dpr = 1.0;
    QString _message;
    int _wheel_acc = 0;
    QTimer _cache_timer;
    QThreadPool _copy_pool;  // one thread: makes the down-scaled copy
    // Stop flag of the copy being made, or null; each copy is tagged with a serial and only the
    // newest one's result is taken.
    std::shared_ptr<std::atomic<bool>> _copy_stop;
    quint64 _copy_serial = 0;
    QBrush _checker_brush;
};

}  // namespace orvane::viewer
