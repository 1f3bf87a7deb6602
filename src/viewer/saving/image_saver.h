#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QPaintDevice;

class QTimer;
class QWidget;

namespace orvane::viewer {

class ImageCanvas;
class ImageLoader;
class Settings;
class ViewerActions;
class ViewerState;
class WindowHooks;

// Saving and printing for the viewer window: the view's turn written into the file, copies in the
// 14 save formats, and printing the shown image fitted to the page. Runs on the interface thread.
class ImageSaver : public QObject {
    Q_OBJECT

  public:
    ImageSaver(ViewerState& state, WindowHooks& hooks, Settings& settings, ImageCanvas& canvas,
               ImageLoader& loader, ViewerActions& actions, QTimer& loading_timer,
               QTimer& rescan_timer, QWidget& window);

    // Asks where and in which format, then writes the shown image there.
    void save_as();
    // Writes the shown image (8-bit sRGB, the view's turn applied) to chosen_path in the format
    // that the name and the chosen filter select. Shows the toast, or the warning on failure;
    // true when the file was written.
    bool save_as_to(const QString& chosen_path, const QString& chosen_filter);
    // The same for another image (an edit of the shown one), resampled to size when given.
    void save_copy_as(const QImage& image, QSize size = {});
    bool save_copy_to(const QImage& image, QSize size, const QString& chosen_path,
                      const QString& chosen_filter);
    // Asks (unless switched off), then writes the view's turn into the current file.
    void save_in_place();

    // The guards of every write into the shown file. confirm_in_place asks whether to write
    // what into the file (unless the user switched the question off); file_unchanged warns and
    // gives false when the file was replaced or removed since it was read. reload_saved reads the
    // written file again and refreshes its thumbnail, with the confirmation toast.
    bool confirm_in_place(const QString& path, const QString& what);
    bool file_unchanged(const QString& path);
    void reload_saved(const QString& path);
    void warn(const QString& title, const QString& error);
    // Shows the print dialog and prints the shown image on one page.
    void print_current();

    // Paints image fitted (aspect kept, small images enlarged) and centred on the device (the
    // printer's printable area).
    static void paint_fitted(QPaintDevice& device, const QImage& image);

  private:
    ViewerState& state_;
    WindowHooks& hooks_;
    Settings& settings_;
    ImageCanvas& canvas_;
    ImageLoader& loader_;
    ViewerActions& actions_;
    QTimer& loading_timer_;
    QTimer& rescan_timer_;
    QWidget& window_;
};

}  // namespace orvane::viewer
