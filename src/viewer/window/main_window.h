#pragma once

#include <atomic>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "settings/settings.h"
#include "viewer/loading/viewer_record.h"

class QFileSystemWatcher;
class QThreadPool;
class QTimer;

namespace orvane::viewer {

class EditTools;
class EmptyState;
class FileOperations;
class ImageCanvas;
class ImageLoader;
class InfoPanel;
class ImageSaver;
class Navigator;
class PagePlayer;
class Presentation;
class ThumbStrip;
class Toast;
class TopBar;
class UpdateFlow;
class ViewerActions;
class ViewerMenus;
class ViewerSignals;

// The viewer window: the composition root that owns the state the viewer's parts share, the
// pools, the timers and the widgets, and wires the collaborators (actions, top bar, empty state,
// toast, menus, navigator, image loader, page player, strip, information panel, presentation)
// together.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // settings: the store to use (tests pass their own); null opens the user's settings file.
    explicit MainWindow(std::unique_ptr<Settings> settings = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- shared state ----
    bool closing = false;         // the window is closing: late results and requests are ignored
    std::unique_ptr<Settings> s;  // the settings store
    QStringList files;            // ordered paths being browsed
    int index = -1;               // current entry of files, -1 for none
    RecordPtr current;            // the record on display
    int page_index = 0;           // page shown of a multi-page document
    int anim_index = 0;           // frame shown of an animation
    bool anim_playing = false;
    int anim_cycles = 0;           // wraps from the last frame to the first since display
    QString folder;                // watched folder, empty for a loose list
    ViewerSignals* sig = nullptr;  // carrier of worker results
    QThreadPool* pool = nullptr;   // 2 threads: image decoding and page rendering

    // ---- timers ----
    QTimer* anim_timer = nullptr;     // single-shot, per frame
    QTimer* loading_timer = nullptr;  // single-shot, 220 ms: the "Carregando…" notice
    QTimer* rescan_timer = nullptr;   // single-shot, 700 ms
    QFileSystemWatcher* watcher = nullptr;

    // ---- widgets and collaborators ----
    ViewerActions* actions = nullptr;
    TopBar* topbar = nullptr;
    ImageCanvas* canvas = nullptr;
    InfoPanel* info_panel = nullptr;
    ThumbStrip* strip = nullptr;
    EmptyState* empty = nullptr;
    Toast* toast = nullptr;
    ViewerMenus* menus = nullptr;
    Navigator* nav = nullptr;
    ImageLoader* loader = nullptr;
    PagePlayer* player = nullptr;
    UpdateFlow* updates = nullptr;
    Presentation* presentation = nullptr;
    FileOperations* fileops = nullptr;
    ImageSaver* saver = nullptr;
    EditTools* edit = nullptr;  // crop, resize and the histogram
    QPointer<QWidget> gallery;  // the library window, once opened

    // ---- operations used across the viewer, the launch and the gallery ----
    void open_paths(const QStringList& paths);
    void open_path(const QString& path);
    void open_dialog();
    void open_folder_dialog();
    void open_library();
    void open_library_image(const QString& path);
    void start_gallery_slideshow(const QStringList& paths);
    void step(int delta);
    void go(int i, int direction = 1);
    void show_toast(const QString& text, int ms = 1400);
    void toggle_slideshow();
    void toggle_fullscreen();
    void toggle_maximized();
    void escape();

    // The entry of files at index, or an empty text.
    QString current_path() const;
    // A record is shown and it decoded without error.
    bool image_present() const;

    // Stored settings into the canvas, the checkable actions and the slideshow interval (at
    // construction and after the settings dialog).
    void apply_settings();
    // Hooks of the strip, the panel and the presentation; they keep the window consistent after
    // every change of list, index, record, page, frame or transform.
    void update_ui_state();
    // A new strip generation: every entry a placeholder, every thumbnail asked again.
    void rebuild_strip();
    void sync_strip();
    void fill_info(const RecordPtr& record);
    void position_overlays();
    void refresh_recent();

    void set_background(const QString& key);
    void cycle_background();
    // Runs the settings dialog; on "Salvar" stores and applies the new settings.
    void open_settings();
    void show_about();

    // The manifest check the user asked for ("Verificar atualizações").
    void check_updates();

    // File operations, saving and printing (delegated to their collaborators).
    void delete_current();
    void rename_current();
    void save_in_place();
    void save_as();
    void print_image();
    void copy_image();
    void copy_file();
    void copy_path();
    void reveal();
    void open_with();
    void set_wallpaper();
    void develop_raw_full();
    void make_default_viewer();

    // The first frame of the window is on the screen (false until then).
    bool first_frame_shown() const { return first_frame_shown_; }

  signals:
    // Once, right after the first frame of the window was painted: what that frame does not show
    // (the window icon) is set up from here on.
    void firstFrameShown();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void after_first_frame();
    void build_ui();
    QWidget* build_middle();
    void shutdown_pools();

    bool first_frame_shown_ = false;
    bool first_frame_pending_ = false;
};

}  // namespace orvane::viewer
