#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include "viewer/loading/viewer_record.h"

class QAction;
class QWidget;

namespace orvane::viewer {

class CropOverlay;
class HistogramOverlay;
class ImageCanvas;
class Settings;

// What the editing tools need from the rest of the viewer: the record on display and its file,
// and the guards and steps of saving (the same as for a turn written into the file).
struct EditHooks {
    std::function<RecordPtr()> record;
    std::function<QString()> path;
    std::function<bool(const QString& path, const QString& what)> confirm_in_place;
    std::function<bool(const QString& path)> file_unchanged;
    std::function<void(const QString& path)> reload_saved;
    std::function<void(const QImage& image, QSize size)> save_copy_as;
    std::function<void(const QString& title, const QString& text)> warn;
};

// Crop, resize and the histogram: their three actions (C, Shift+Ctrl+R, G), the crop mode over
// the canvas, the resize dialog and the histogram overlay (its visibility kept in the settings).
// An edit goes into the file (a JPEG cropped on its block grid without loss) or into a new file
// in one of the save formats; animations, multi-page and layered documents only into a new still
// file.
class EditTools : public QObject {
    Q_OBJECT

  public:
    EditTools(QWidget& window, ImageCanvas& canvas, Settings& settings, EditHooks hooks);

    QAction* a_crop = nullptr;
    QAction* a_resize = nullptr;
    QAction* a_histogram = nullptr;

    CropOverlay* crop_overlay() const { return crop_; }
    HistogramOverlay* histogram_overlay() const { return histogram_; }

    void start_crop();
    void cancel_crop();
    // Writes the crop rect (in the shown image's pixels) into the file or into a new file.
    void apply_crop(const QRect& rect, bool in_place);
    void open_resize();
    // Writes the shown image at size into the file or into a new file.
    void apply_resize(QSize size, bool in_place);
    void show_histogram(bool on);

    // Enables the actions by what is displayed (after every change of record or transform).
    void update_state();
    // Why an edit of the shown file can only go into a new file (empty when it can go in place).
    QString in_place_refusal() const;
    // Keeps the overlays over the canvas.
    void place();

  private:
    void on_image_changed(bool new_picture);
    void offer_snap(const QRect& rect);
    // The guards and the write of an edit into the shown file (what: the question's words, title:
    // the warning's); write gets the path and the view's turn. True when the file was written.
    bool write_in_place(const QString& what, const QString& title,
                        const std::function<void(const QString&, int, bool, bool)>& write);
    // The JPEG's stored size, block grid and orientation, read when the crop starts (no value for
    // other files).
    struct JpegFacts {
        QSize size, mcu;
        int orientation = 1;
    };

    QWidget& window_;
    ImageCanvas& canvas_;
    Settings& settings_;
    EditHooks hooks_;
    CropOverlay* crop_ = nullptr;
    HistogramOverlay* histogram_ = nullptr;
    std::optional<JpegFacts> jpeg_;
    bool crop_fitted_ = false;  // the view fitted the picture when the crop began
};

}  // namespace orvane::viewer
