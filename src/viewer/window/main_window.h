#pragma once

#include <atomic>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "settings/settings.h"
#include "viewer/loading/viewer_record.h"
#include "viewer/state/viewer_state.h"
#include "viewer/state/window_hooks.h"

class QFileSystemWatcher;
class QThreadPool;
class QTimer;

namespace orvane::viewer {

class EditTools;
class PhotoTagging;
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
// together. Each part gets the shared state and the few parts and hooks it calls, never the
// window.
class MainWindow : public QMainWindow, public WindowHooks {
    Q_OBJECT

  public:
    // settings: the store to use (tests pass their own); null opens the user's settings file.
    explicit MainWindow(std::unique_ptr<Settings> settings = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- the parts, for the tests and benchmarks that look inside ----
    ViewerState& state() { return state_; }
    Settings* settings() const { return settings_.get(); }
    ViewerSignals* worker_signals() const { return sig_; }
    QThreadPool* pool() const { return pool_; }
    QTimer* anim_timer() const { return anim_timer_; }
    QTimer* loading_timer() const { return loading_timer_; }
    QTimer* rescan_timer() const { return rescan_timer_; }
    QFileSystemWatcher* watcher() const { return watcher_; }
    ViewerActions* actions() const { return actions_; }
    TopBar* topbar() const { return topbar_; }
    ImageCanvas* canvas() const { return canvas_; }
    InfoPanel* info_panel() const { return info_panel_; }
    ThumbStrip* strip() const { return strip_; }
    EmptyState* empty() const { return empty_; }
    Toast* toast() const { return toast_; }
    ViewerMenus* menus() const { return menus_; }
    Navigator* nav() const { return nav_; }
    ImageLoader* loader() const { return loader_; }
    PagePlayer* player() const { return player_; }
    UpdateFlow* updates() const { return updates_; }
    Presentation* presentation() const { return presentation_; }
    FileOperations* fileops() const { return fileops_; }
    ImageSaver* saver() const { return saver_; }
    // Crop, resize and the histogram.
    EditTools* edit() const { return edit_; }
    PhotoTagging* tagging() const { return tagging_; }
    // The library window, once opened.
    QWidget* gallery() const { return gallery_.data(); }

    // ---- operations used across the viewer, the launch and the gallery ----
    void open_paths(const QStringList& paths);
    void open_path(const QString& path) override;
    void open_dialog();
    void open_folder_dialog();
    void open_library();
    void open_library_image(const QString& path);
    // The library window showing the photos like the current one.
    void show_similar();
    void start_gallery_slideshow(const QStringList& paths);
    void step(int delta) override;
    void go(int i, int direction = 1) override;
    void show_toast(const QString& text, int ms = 1400) override;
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
    void update_ui_state() override;
    // A new strip generation: every entry a placeholder, every thumbnail asked again.
    void rebuild_strip() override;
    void sync_strip() override;
    void fill_info(const RecordPtr& record) override;
    void position_overlays() override;
    void refresh_recent() override;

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
    bool first_frame_shown() const override { return first_frame_shown_; }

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
    // The actions to what they do (main_window_actions.cpp).
    void wire_actions();
    void shutdown_pools();

    std::unique_ptr<Settings> settings_;
    ViewerState state_;
    ViewerSignals* sig_ = nullptr;  // carrier of worker results
    QThreadPool* pool_ = nullptr;   // 2 threads: image decoding and page rendering

    QTimer* anim_timer_ = nullptr;     // single-shot, per frame
    QTimer* loading_timer_ = nullptr;  // single-shot, 220 ms: the "Carregando…" notice
    QTimer* rescan_timer_ = nullptr;   // single-shot, 700 ms
    QFileSystemWatcher* watcher_ = nullptr;

    ViewerActions* actions_ = nullptr;
    TopBar* topbar_ = nullptr;
    ImageCanvas* canvas_ = nullptr;
    InfoPanel* info_panel_ = nullptr;
    ThumbStrip* strip_ = nullptr;
    EmptyState* empty_ = nullptr;
    Toast* toast_ = nullptr;
    ViewerMenus* menus_ = nullptr;
    Navigator* nav_ = nullptr;
    ImageLoader* loader_ = nullptr;
    PagePlayer* player_ = nullptr;
    UpdateFlow* updates_ = nullptr;
    Presentation* presentation_ = nullptr;
    FileOperations* fileops_ = nullptr;
    ImageSaver* saver_ = nullptr;
    EditTools* edit_ = nullptr;
    PhotoTagging* tagging_ = nullptr;
    QPointer<QWidget> gallery_;

    bool first_frame_shown_ = false;
    bool first_frame_pending_ = false;
};

}  // namespace orvane::viewer
