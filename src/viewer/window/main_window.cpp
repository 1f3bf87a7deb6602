/*
 * Builds the viewer window and wires its parts together. The constructor makes the timers, the
 * pool and the watcher first. It then makes the collaborators in dependency order, building the
 * widgets between the menus and the presentation because the later parts take the top bar, canvas,
 * strip, panel and overlays by reference. Worker results come back through sig_ on queued
 * connections to the loader and the page player. Most public operations forward to one
 * collaborator. Closing stops timers and background work before the window goes away, and an event
 * filter on the canvas detects the first painted frame.
 */
#include "viewer/window/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/platform_flags.h"
#include "decoders/format_registry.h"
#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "gallery/gallery.h"
#include "gallery/gallery_model.h"
#include "platform/desktop.h"
#include "settings/settings.h"
#include "theme/icons.h"
#include "theme/logo.h"
#include "viewer/browsing/file_order.h"
#include "viewer/browsing/navigator.h"
#include "viewer/browsing/page_player.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/editing/edit_tools.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/loading/image_loader.h"
#include "viewer/panels/info_panel.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/saving/file_operations.h"
#include "viewer/saving/image_saver.h"
#include "viewer/tagging/photo_tagging.h"
#include "viewer/updates/update_flow.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/presentation.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"
#include "viewer/window/viewer_menus.h"
#include "viewer/window/viewer_signals.h"
#include "viewer/window/window_size.h"

namespace orvane::viewer {

namespace {

// The pool is parented to the caller, so Qt deletes it with that object; the maximum thread count
// caps how many workers run at once (the constructor passes 2).
QThreadPool* make_pool(QObject* parent, int threads) {
    auto* p = new QThreadPool(parent);
    p->setMaxThreadCount(threads);
    return p;
}

// A non-positive interval leaves QTimer's default of 0, so anim_timer_ (created with 0) gets its
// delay from whoever starts it.
QTimer* make_timer(QObject* parent, int interval, bool single_shot) {
    auto* t = new QTimer(parent);
    t->setSingleShot(single_shot);
    if (interval > 0) t->setInterval(interval);
    return t;
}

}  // namespace

// A null settings pointer is replaced by a default-constructed Settings, so settings_ is never
// null after construction.
MainWindow::MainWindow(std::unique_ptr<Settings> settings, QWidget* parent)
    : QMainWindow(parent),
      settings_(settings ? std::move(settings) : std::make_unique<Settings>()) {
    // sig_ and pool_ come first because the loader, player, strip and update flow take them by
    // reference.
    sig_ = new ViewerSignals(this);
    pool_ = make_pool(this, 2);

    setWindowTitle(QStringLiteral("Orvane Photos"));
    // The icon is drawn at seven sizes and sent to the window system whole: it follows the first
    // frame (after_first_frame) rather than delaying it.
    setAcceptDrops(true);
    // The starting size is derived from the available geometry of the screen the window is on;
    // saved geometry, if any, overrides it further down.
    resize(initial_window_size(screen()->availableGeometry().size()));
    setMinimumSize(560, 400);

    // Timers first: the collaborators connect to them.
    anim_timer_ = make_timer(this, 0, true);
    loading_timer_ = make_timer(this, 220, true);
    // Each directoryChanged restarts this single-shot timer (connected below), so a burst of
    // folder changes produces one rescan 700 ms after the last change.
    rescan_timer_ = make_timer(this, 700, true);
    watcher_ = new QFileSystemWatcher(this);

    // Each part after the parts it calls.
    Settings& store = *settings_;
    // Actions and menus must exist before build_ui, because TopBar is constructed from both; the
    // presentation comes after build_ui, because it needs topbar_, canvas_, strip_, info_panel_
    // and empty_.
    actions_ = new ViewerActions(*this);
    menus_ = new ViewerMenus(state_, *this, store, *actions_, *this);
    build_ui();
    presentation_ = new Presentation(state_, *this, store, *actions_, *topbar_, *canvas_, *strip_,
                                     *info_panel_, *empty_, *this);
    // The loader is made before the navigator, player, file operations and saver, each of which
    // takes *loader_.
    loader_ = new ImageLoader(state_, *this, store, *canvas_, *empty_, *toast_, *strip_,
                              *presentation_, *sig_, *pool_, *anim_timer_, *loading_timer_, *this);
    nav_ = new Navigator(state_, *this, store, *loader_, *watcher_, *this);
    player_ = new PagePlayer(state_, *this, *canvas_, *topbar_, *presentation_, *loader_, *sig_,
                             *pool_, *anim_timer_, *loading_timer_, this);
    updates_ = new UpdateFlow(state_, *this, store, *canvas_, *topbar_, *sig_, *this);
    fileops_ = new FileOperations(state_, *this, store, *canvas_, *loader_, *strip_, *presentation_,
                                  *this);
    saver_ = new ImageSaver(state_, *this, store, *canvas_, *loader_, *actions_, *loading_timer_,
                            *rescan_timer_, *this);
    // EditTools gets lambdas instead of pointers to the window's parts; each lambda reads state_
    // or saver_ when it is called, and saver_ is already assigned above.
    EditHooks edit_hooks;
    edit_hooks.record = [this] { return state_.current(); };
    edit_hooks.path = [this] { return state_.current_path(); };
    edit_hooks.confirm_in_place = [this](const QString& path, const QString& what) {
        return saver_->confirm_in_place(path, what);
    };
    edit_hooks.file_unchanged = [this](const QString& path) {
        return saver_->file_unchanged(path);
    };
    edit_hooks.reload_saved = [this](const QString& path) { saver_->reload_saved(path); };
    edit_hooks.save_copy_as = [this](const QImage& image, QSize size) {
        saver_->save_copy_as(image, size);
    };
    edit_hooks.warn = [this](const QString& title, const QString& text) {
        saver_->warn(title, text);
    };
    edit_ = new EditTools(*this, *canvas_, store, std::move(edit_hooks));
    // The crop, resize and histogram actions are handed to the menus only now, because they are
    // members of edit_.
    menus_->set_edit_actions({edit_->a_crop, edit_->a_resize, edit_->a_histogram});
    TagHooks tag_hooks;
    tag_hooks.record = [this] { return state_.current(); };
    tag_hooks.toast = [this](const QString& text) { show_toast(text); };
    tag_hooks.warn = [this](const QString& title, const QString& text) {
        QMessageBox::warning(this, title, text);
    };
    // Tagging records are read through the hook at call time, so they always reflect the record
    // that is current then.
    tagging_ = new PhotoTagging(*this, *info_panel_, store, std::move(tag_hooks));
    menus_->set_tag_actions(tagging_->rating_actions(), tagging_->a_keywords);
    // The library's row follows a rating or keywords written from here; without the library
    // window the next scan reads the changed file or sidecar.
    connect(tagging_, &PhotoTagging::tagsWritten, this,
            [this](const QString& path, const decoders::StoredTags& stored) {
                // gallery_ is a QPointer: if the library was never opened or has been destroyed,
                // the cast yields null and nothing is forwarded.
                if (auto* library = qobject_cast<gallery::Gallery*>(gallery_.data()))
                    library->tags_written(path, stored.rating, stored.keywords);
            });
    // The actions are wired last, so every member pointer their lambdas read is already assigned.
    wire_actions();

    // Workers emit on pool threads. Queued connections run on_loaded and on_page in the receivers'
    // thread, so loader and player state is only touched from the GUI thread.
    connect(sig_, &ViewerSignals::loaded, loader_, &ImageLoader::on_loaded, Qt::QueuedConnection);
    connect(sig_, &ViewerSignals::page, player_, &PagePlayer::on_page, Qt::QueuedConnection);
    connect(canvas_, &ImageCanvas::zoomChanged, player_, &PagePlayer::on_zoom);
    connect(canvas_, &ImageCanvas::navigate, this, [this](int delta) { step(delta); });
    connect(canvas_, &ImageCanvas::doubleClicked, this, [this] { toggle_fullscreen(); });
    connect(canvas_, &ImageCanvas::contextRequested, menus_, &ViewerMenus::context_menu);
    // The loader waits for this signal, which is emitted once from after_first_frame.
    connect(this, &MainWindow::firstFrameShown, loader_, &ImageLoader::on_first_frame);
    connect(topbar_, &TopBar::libraryRequested, this, [this] { open_library(); });
    connect(topbar_, &TopBar::zoomRequested, player_, &PagePlayer::zoom_to);
    connect(topbar_, &TopBar::animationToggled, player_, &PagePlayer::toggle_anim);
    connect(empty_, &EmptyState::openFilesRequested, this, [this] { open_dialog(); });
    connect(empty_, &EmptyState::openFolderRequested, this, [this] { open_folder_dialog(); });
    connect(empty_, &EmptyState::libraryRequested, this, [this] { open_library(); });
    connect(empty_, &EmptyState::recentRequested, this, [this](const QString& p) { open_path(p); });

    // Applied after wire_actions, which is why apply_settings blocks the toggled signals of the
    // restored check actions; presentation_ already exists here, so the slideshow interval is set.
    apply_settings();

    connect(rescan_timer_, &QTimer::timeout, nav_, &Navigator::rescan);
    // QTimer::start is overloaded, and qOverload<> picks the no-argument form so the timer
    // restarts with its 700 ms interval.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, rescan_timer_,
            qOverload<>(&QTimer::start));

    // closeEvent stores this key; on a first run the value is invalid and the size computed above
    // stays.
    const QVariant geometry = settings_->q.value(QStringLiteral("geometry"));
    if (geometry.isValid()) restoreGeometry(geometry.toByteArray());

    update_ui_state();
    // Fills the empty state's recent list from the stored "recent" entries before the window is
    // first shown.
    refresh_recent();
}

MainWindow::~MainWindow() {
    // Workers report to sig_, a child of this window: none may outlive it.
    state_.set_closing();
    shutdown_pools();
    // The canvas_ outlives this body; its last events must not reach a half-destroyed window.
    canvas_->removeEventFilter(presentation_);
    canvas_->removeEventFilter(this);
}

// Order: the update flow stops, queued decodes are dropped and running ones told to stop, and the
// strip is told to stop. Only then does it block, so each wait covers only work already running.
void MainWindow::shutdown_pools() {
    updates_->shutdown();
    loader_->forget_requests();  // queued decodes dropped, running ones told to stop
    strip_->stop();
    pool_->waitForDone();
    strip_->wait();
}

// ---- widgets ----

void MainWindow::build_ui() {
    // The central widget stacks the top bar, the middle row (stretch 1, taking all spare height)
    // and the strip, with no margins or gaps.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    topbar_ = new TopBar(*actions_, *menus_, this);
    column->addWidget(topbar_);
    column->addWidget(build_middle(), 1);
    strip_ = new ThumbStrip(state_, *this, *sig_, central);
    column->addWidget(strip_);

    // Both overlays are children of canvas_, which build_middle created just above, so they are
    // drawn over the image; position_overlays keeps empty_ the canvas's full size.
    empty_ = new EmptyState(canvas_);
    toast_ = new Toast(canvas_);
    setCentralWidget(central);
}

// The canvas takes all spare width (stretch 1) and the information panel sits at its right.
QWidget* MainWindow::build_middle() {
    auto* middle = new QWidget(this);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    canvas_ = new ImageCanvas(middle);
    // The window filters canvas events to follow its resizes and its first paint (see
    // eventFilter).
    canvas_->installEventFilter(this);
    row->addWidget(canvas_, 1);

    info_panel_ = new InfoPanel(middle);
    row->addWidget(info_panel_);
    return middle;
}

void MainWindow::apply_settings() {
    canvas_->wheel_zooms = settings_->get_bool(QStringLiteral("wheel_zooms"));
    canvas_->upscale_small = settings_->get_bool(QStringLiteral("upscale_small"));
    canvas_->checker_alpha = settings_->get_bool(QStringLiteral("checker_alpha"));
    QString bg = settings_->get_string(QStringLiteral("background"));
    // An unknown stored background falls back to theme::DEFAULT_BACKGROUND, so the canvas never
    // receives a key the theme does not know.
    if (!theme::is_background(bg)) bg = QString::fromLatin1(theme::DEFAULT_BACKGROUND);
    canvas_->background = bg;
    // bg_action may return null; the checked state is then left as it was.
    if (QAction* a = actions_->bg_action(bg)) a->setChecked(true);
    QAction* sort = actions_->sort_action(settings_->get_string(QStringLiteral("sort_key")));
    // An unknown stored sort key falls back to the "nome" action, which is then checked without a
    // null test.
    if (!sort) sort = actions_->sort_action(QStringLiteral("nome"));
    sort->setChecked(true);
    // setChecked on these three emits toggled. Their handlers (set_sort, toggle_thumbs,
    // toggle_info) would re-sort or re-lay out while settings are only being restored, so signals
    // are blocked around the three calls.
    for (QAction* a : {actions_->a_sort_desc, actions_->a_thumbs, actions_->a_info})
        a->blockSignals(true);
    actions_->a_sort_desc->setChecked(settings_->get_bool(QStringLiteral("sort_desc")));
    actions_->a_thumbs->setChecked(settings_->get_bool(QStringLiteral("show_thumbs")));
    actions_->a_info->setChecked(settings_->get_bool(QStringLiteral("show_info")));
    for (QAction* a : {actions_->a_sort_desc, actions_->a_thumbs, actions_->a_info})
        a->blockSignals(false);
    if (presentation_)
        presentation_->set_interval(settings_->get_int(QStringLiteral("slide_interval")));
    // Fitted again under the new upscale rule; rotation and mirroring stay.
    if (!canvas_->image().isNull()) canvas_->set_image(canvas_->image(), false);
    canvas_->update();
}

// ---- public operations ----

void MainWindow::open_paths(const QStringList& paths) {
    nav_->open_paths(paths);
}
void MainWindow::open_path(const QString& path) {
    nav_->open_path(path);
}
void MainWindow::open_dialog() {
    nav_->open_dialog();
}
void MainWindow::open_folder_dialog() {
    nav_->open_folder_dialog();
}
void MainWindow::step(int delta) {
    loader_->step(delta);
}
void MainWindow::go(int i, int direction) {
    loader_->go(i, direction);
}

// Slideshow and fullscreen are left first, so the library window is not hidden behind a
// full-screen viewer. The library is built once and reused. If it has been destroyed, the QPointer
// reads null and a new one is built here.
void MainWindow::open_library() {
    if (presentation_->slideshow()) toggle_slideshow();
    if (isFullScreen()) toggle_fullscreen();
    auto* library = qobject_cast<gallery::Gallery*>(gallery_.data());
    if (!library) {
        gallery::GalleryHooks hooks;
        hooks.read_int = [this](const QString& key) { return settings_->get_int(key); };
        hooks.read_text = [this](const QString& key) { return settings_->get_string(key); };
        hooks.write_int = [this](const QString& key, int value) { settings_->set(key, value); };
        // The library's interval choice goes straight to the presentation's slide timer, without
        // going through apply_settings.
        hooks.set_slide_interval = [this](int ms) { presentation_->slide_timer().setInterval(ms); };
        library = new gallery::Gallery(this, std::move(hooks));
        library->reveal_in_folder = [](const QString& path) { platform::reveal_in_folder(path); };
        connect(library, &gallery::Gallery::openImage, this,
                [this](const QString& path) { open_library_image(path); });
        connect(library, &gallery::Gallery::slideshowRequested, this,
                [this](const QStringList& paths) { start_gallery_slideshow(paths); });
        gallery_ = library;
    }
    library->show();
    library->raise();
    library->activateWindow();
}

void MainWindow::show_similar() {
    const QString path = state_.current_path();
    if (path.isEmpty()) return;
    open_library();
    if (auto* library = qobject_cast<gallery::Gallery*>(gallery_.data()))
        library->show_similar(path);
}

void MainWindow::open_library_image(const QString& path) {
    // The viewer steps through the gallery_'s page, not through the file's folder.
    auto* library = qobject_cast<gallery::Gallery*>(gallery_.data());
    if (!library) return;
    QStringList list;
    // The list follows the model's row order. For example, with rows a, b and c and path b, at is
    // 1 and the viewer opens on b with a and c as its neighbours. A path not on the page returns
    // without changing anything.
    for (const QVariantMap& row : library->model->rows)
        list << row.value(QStringLiteral("path")).toString();
    const int at = int(list.indexOf(path));
    if (at < 0) return;
    // An empty folder argument together with an explicit list makes the navigator step through
    // these paths, not through a directory's contents.
    nav_->set_folder(QString(), list, at);
    // showNormal restores a minimized window before it is raised and activated.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::start_gallery_slideshow(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // An already running slideshow is turned off first, so the final toggle_slideshow starts it on
    // the new list rather than stopping it.
    if (presentation_->slideshow()) toggle_slideshow();
    // The library is hidden, not destroyed, and open_library later shows the same instance again.
    if (gallery_) gallery_->hide();
    nav_->set_folder(QString(), paths, 0);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    toggle_slideshow();
}

void MainWindow::show_toast(const QString& text, int ms) {
    // The text is set before placing, so the overlay is positioned with the new message, then
    // shown for ms milliseconds (1400 by default).
    toast_->setText(text);
    position_overlays();
    toast_->show_toast(text, ms);
}

QString MainWindow::current_path() const {
    return state_.current_path();
}

bool MainWindow::image_present() const {
    return state_.image_present();
}

// ---- presentation_, strip_ and panel hooks ----

void MainWindow::toggle_slideshow() {
    presentation_->toggle_slideshow();
}
void MainWindow::toggle_fullscreen() {
    presentation_->toggle_fullscreen();
}
void MainWindow::toggle_maximized() {
    presentation_->toggle_maximized();
}
void MainWindow::escape() {
    presentation_->escape();
}
// The null checks let this hook run while edit_ or tagging_ is still unassigned.
void MainWindow::update_ui_state() {
    presentation_->update_ui_state();
    if (edit_) edit_->update_state();
    if (tagging_) tagging_->update_state();
}

void MainWindow::rebuild_strip() {
    strip_->rebuild();
    // The panels are updated after the strip is rebuilt, so their layout reflects the new strip.
    presentation_->update_panels();
}

void MainWindow::sync_strip() {
    strip_->sync();
}

void MainWindow::fill_info(const RecordPtr& record) {
    info_panel_->fill(record.get());
    if (tagging_) tagging_->show(record);
}

void MainWindow::refresh_recent() {
    empty_->refresh_recent(settings_->get_list(QStringLiteral("recent")));
}

void MainWindow::position_overlays() {
    // empty_ is kept covering the whole canvas; this runs on every canvas resize through
    // eventFilter, and when the window is shown.
    empty_->setGeometry(0, 0, canvas_->width(), canvas_->height());
    toast_->place();
    if (edit_) edit_->place();
}

void MainWindow::set_background(const QString& key) {
    // The choice is stored at once, so it persists without the settings dialog.
    settings_->set(QStringLiteral("background"), key);
    canvas_->background = key;
    if (QAction* a = actions_->bg_action(key)) a->setChecked(true);
    canvas_->update();
}

// Finds the current background's index and moves to the next one, wrapping around. With three
// backgrounds and the current at index 2, (2 + 1) % 3 gives 0. A background not in the list leaves
// at at 0, so the second entry is chosen; if the key appears twice, the last match wins.
void MainWindow::cycle_background() {
    const auto& bgs = actions_->bg_actions;
    std::size_t at = 0;
    for (std::size_t i = 0; i < bgs.size(); ++i)
        if (bgs[i].first == canvas_->background) at = i;
    const auto& [key, action] = bgs[(at + 1) % bgs.size()];
    set_background(key);
    // The toast names the new background by its action's text.
    show_toast(QStringLiteral("Fundo: ") + action->text());
}

void MainWindow::check_updates() {
    updates_->check_updates(true);
}

// ---- file operations, saving and printing ----
void MainWindow::delete_current() {
    fileops_->delete_current();
}
void MainWindow::rename_current() {
    fileops_->rename_current();
}
void MainWindow::save_in_place() {
    saver_->save_in_place();
}
void MainWindow::save_as() {
    saver_->save_as();
}
void MainWindow::print_image() {
    saver_->print_current();
}
void MainWindow::copy_image() {
    fileops_->copy_image();
}
void MainWindow::copy_file() {
    fileops_->copy_file();
}
void MainWindow::copy_path() {
    fileops_->copy_path();
}
void MainWindow::reveal() {
    fileops_->reveal();
}
void MainWindow::open_with() {
    fileops_->open_with();
}
void MainWindow::set_wallpaper() {
    fileops_->set_wallpaper();
}
void MainWindow::develop_raw_full() {
    fileops_->develop_raw();
}

void MainWindow::make_default_viewer() {
    // Four messages: by platform, and by whether the default-apps call succeeded.
    const bool ok = platform::open_default_apps_settings();
    QString text;
    if (IS_WIN)
        text = ok ? QStringLiteral(
                        "Na tela que abriu, escolha Orvane Photos e clique em “Definir padrão”.")
                  : QStringLiteral(
                        "Abra Configurações › Aplicativos › Aplicativos padrão e escolha Orvane "
                        "Photos.");
    else
        text = ok ? QStringLiteral("Orvane Photos agora é o visualizador padrão das imagens.")
                  : QStringLiteral(
                        "Não encontrei o xdg-mime. Use “Abrir com” no gerenciador de arquivos.");
    QMessageBox::information(this, QStringLiteral("Visualizador padrão"), text);
}

void MainWindow::open_settings() {
    dialogs::SettingsDialog dialog(
        *settings_, [this] { make_default_viewer(); }, this);
    // raw_full is read before the dialog runs, so the stored value can be compared after apply();
    // Cancel returns with nothing applied.
    const bool raw_full = settings_->get_bool(QStringLiteral("raw_full"));
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.apply();
    apply_settings();
    presentation_->update_panels();
    // If raw_full did not change, no decoded record needs to be redone.
    if (settings_->get_bool(QStringLiteral("raw_full")) == raw_full) return;
    // RAW files decode differently now: drop their records and show the current one again.
    DecodeCache& cache = loader_->cache;
    // Only cached RAW records are dropped (matched by extension through RAW_EXTS); other formats
    // keep their decoded images.
    for (const QString& path : cache.paths())
        if (decoders::RAW_EXTS.count(decoders::ext_of(path))) cache.remove(path);
    const QString path = current_path();
    // Reloads the current index only when it is a RAW file, so it is decoded under the new
    // setting; other files stay as shown.
    if (!path.isEmpty() && decoders::RAW_EXTS.count(decoders::ext_of(path))) go(state_.index());
}

void MainWindow::show_about() {
    dialogs::AboutDialog dialog(this);
    dialog.exec();
}

// ---- events ----

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The title bar is themed and the overlays are placed once the window, and so the canvas, has
    // its shown size.
    platform::dark_title_bar(this);
    position_overlays();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every timer is stopped, so none fires into a window that is closing.
    state_.set_closing();
    for (QTimer* t : {anim_timer_, loading_timer_, rescan_timer_, &presentation_->slide_timer(),
                      &presentation_->cursor_timer(), &toast_->toast_timer})
        t->stop();
    strip_->stop();
    updates_->shutdown();
    // An open library is asked to shut down its own work too.
    if (auto* library = qobject_cast<gallery::Gallery*>(gallery_.data())) library->shutdown();
    // clear removes runnables not yet started, so waitForDone waits only for the ones already
    // running.
    pool_->clear();
    pool_->waitForDone();
    strip_->wait();
    // Geometry is not saved in fullscreen, so the next launch restores the normal window's size
    // and place.
    if (!isFullScreen()) settings_->q.setValue(QStringLiteral("geometry"), saveGeometry());
    // sync writes the settings to storage now rather than leaving it for later.
    settings_->q.sync();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted; non-local URLs are filtered out only on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    // A drop with no local files does nothing and leaves the window's activation as it was.
    if (paths.isEmpty()) return;
    open_paths(paths);
    activateWindow();
}

void MainWindow::after_first_frame() {
    // The guard keeps firstFrameShown to one emission even if the method is reached again.
    if (first_frame_shown_) return;
    first_frame_shown_ = true;
    setWindowIcon(theme::app_icon());
    emit firstFrameShown();
}

// Installed on canvas_ in build_middle; the base call at the end keeps every event delivered,
// since nothing is filtered out here.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The strip_ filters its own viewport and the presentation_ the canvas_'s mouse moves.
    if (watched == canvas_ && event->type() == QEvent::Resize) position_overlays();
    // The canvas_ is painted with the rest of the window and the frame reaches the screen when
    // that paint returns: a zero timer runs after it.
    if (watched == canvas_ && event->type() == QEvent::Paint && !first_frame_pending_) {
        // first_frame_pending_ makes only the first canvas paint schedule the timer; later paints
        // skip it.
        first_frame_pending_ = true;
        QTimer::singleShot(0, this, &MainWindow::after_first_frame);
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace orvane::viewer
