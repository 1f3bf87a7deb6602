#pragma once

#include <atomic>
#include <memory>

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include "viewer/settings.h"
#include "viewer/viewer_record.h"

class QFileSystemWatcher;
class QListWidget;
class QScrollArea;
class QThreadPool;
class QTimer;
class QVBoxLayout;

namespace orvane::viewer {

class EmptyState;
class FileOperations;
class ImageCanvas;
class ImageLoader;
class ImageSaver;
class Navigator;
class PagePlayer;
class Toast;
class TopBar;
class ViewerActions;
class ViewerMenus;
class ViewerSignals;

// Lower-case extensions whose files can take a rotation or mirror written back into them.
inline const QSet<QString> SAVE_IN_PLACE{"avif", "bmp",  "heic", "heif", "jfif",
                                         "jpe",  "jpeg", "jpg",  "jxl",  "png",
                                         "qoi",  "tga",  "tif",  "tiff", "webp"};

// Strip thumbnail box.
inline constexpr int THUMB_W = 96;
inline constexpr int THUMB_H = 72;

// The viewer window: the composition root that owns the state the viewer's parts share, the
// pools, the timers and the widgets, and wires the collaborators (actions, top bar, empty state,
// toast, menus, navigator, image loader, page player) together.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // settings: the store to use (tests pass their own); null opens the user's settings file.
    explicit MainWindow(std::unique_ptr<Settings> settings = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- shared state ----
    bool closing = false;            // the window is closing: late results and requests are ignored
    std::unique_ptr<Settings> s;     // the settings store
    QStringList files;               // ordered paths being browsed
    int index = -1;                  // current entry of files, -1 for none
    RecordPtr current;               // the record on display
    int thumb_gen = 0;               // strip generation
    QSet<QString> thumbs_requested;  // strip thumbnails requested in this generation
    int page_index = 0;              // page shown of a multi-page document
    int anim_index = 0;              // frame shown of an animation
    bool anim_playing = false;
    int anim_cycles = 0;  // wraps from the last frame to the first since display
    bool slideshow = false;
    bool was_max = false;                // maximised before full screen
    QString folder;                      // watched folder, empty for a loose list
    ViewerSignals* sig = nullptr;        // carrier of worker results
    QThreadPool* update_pool = nullptr;  // 1 thread: update download
    std::shared_ptr<std::atomic<bool>> update_cancel;
    bool update_active = false;
    QString update_candidate;
    QString update_ready_path;
    bool checking_updates = false;
    QThreadPool* pool = nullptr;        // 2 threads: image decoding and page rendering
    QThreadPool* thumb_pool = nullptr;  // 1 thread: strip thumbnails

    // ---- timers ----
    QTimer* anim_timer = nullptr;     // single-shot, per frame
    QTimer* slide_timer = nullptr;    // repeating, slide_interval seconds
    QTimer* cursor_timer = nullptr;   // single-shot, 2500 ms
    QTimer* loading_timer = nullptr;  // single-shot, 220 ms: the "Carregando…" notice
    QTimer* rescan_timer = nullptr;   // single-shot, 700 ms
    QTimer* thumb_timer = nullptr;    // single-shot, 60 ms: visible strip thumbnails
    QFileSystemWatcher* watcher = nullptr;

    // ---- widgets and collaborators ----
    ViewerActions* actions = nullptr;
    TopBar* topbar = nullptr;
    ImageCanvas* canvas = nullptr;
    QScrollArea* info_panel = nullptr;
    QVBoxLayout* info_layout = nullptr;
    QListWidget* strip = nullptr;
    QPixmap placeholder;
    EmptyState* empty = nullptr;
    Toast* toast = nullptr;
    ViewerMenus* menus = nullptr;
    Navigator* nav = nullptr;
    ImageLoader* loader = nullptr;
    PagePlayer* player = nullptr;
    FileOperations* fileops = nullptr;
    ImageSaver* saver = nullptr;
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

    // The entry of files at index, or an empty text.
    QString current_path() const;
    // A record is shown and it decoded without error.
    bool image_present() const;

    // Settings into the widgets (also used by the settings dialog).
    void apply_settings();
    // Hooks of the strip, the panel and the presentation; they keep the window consistent after
    // every change of list, index, record, page, frame or transform.
    void update_ui_state();
    void update_title();
    void update_panels();
    void rebuild_strip();
    void sync_strip();
    void fill_info(const RecordPtr& record);
    void position_overlays();
    void refresh_recent();

    void set_background(const QString& key);
    void cycle_background();
    void toggle_info(bool on);
    void toggle_thumbs(bool on);

    // Actions whose behaviour arrives with later work (file operations, saving, printing,
    // dialogs, updates, presentation); until then they do nothing.
    void check_updates();
    void escape();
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
    void open_settings();
    void make_default_viewer();
    void show_about();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build_ui();
    QWidget* build_middle();
    void build_strip();
    void make_placeholder();
    void connect_actions();
    void shutdown_pools();
};

}  // namespace orvane::viewer
