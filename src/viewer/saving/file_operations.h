#pragma once

#include <utility>

#include <QObject>
#include <QString>

class QWidget;

namespace orvane::viewer {

class ImageCanvas;
class ImageLoader;
class Presentation;
class Settings;
class ThumbStrip;
class ViewerState;
class WindowHooks;

// The viewer's operations on the current file: trash, rename, clipboard copies, file manager,
// open with, wallpaper and full RAW development. Interface thread only.
class FileOperations : public QObject {
    Q_OBJECT

  public:
    FileOperations(ViewerState& state, WindowHooks& hooks, Settings& settings, ImageCanvas& canvas,
                   ImageLoader& loader, ThumbStrip& strip, Presentation& presentation,
                   QWidget& window);

    // Moves the current file to the system trash (asking first unless switched off); never
    // deletes outright.
    void delete_current();
    // Asks for a new name, then rename_to().
    void rename_current();
    // Renames the current file to the entered name (the old extension is kept when the name has
    // none) and updates the window without decoding again. True when the file was renamed.
    bool rename_to(const QString& entered);
    void copy_image();
    void copy_file();
    void copy_path();
    void reveal();
    void open_with();
    void set_wallpaper();
    void develop_raw();

    // The wallpaper copy in the data directory.
    static QString wallpaper_copy_path();

  private:
    ViewerState& state_;
    WindowHooks& hooks_;
    Settings& settings_;
    ImageCanvas& canvas_;
    ImageLoader& loader_;
    ThumbStrip& strip_;
    Presentation& presentation_;
    QWidget& window_;
};

// Stem and extension (from the last dot on, dot included; a leading dot starts no extension).
std::pair<QString, QString> split_name(const QString& file_name);

}  // namespace orvane::viewer
