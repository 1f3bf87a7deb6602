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
#include "theme/icons.h"
#include "theme/logo.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/editing/edit_tools.h"
#include "viewer/window/empty_state.h"
#include "viewer/saving/file_operations.h"
#include "viewer/browsing/file_order.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/saving/image_saver.h"
#include "viewer/panels/info_panel.h"
#include "viewer/browsing/navigator.h"
#include "viewer/browsing/page_player.h"
#include "viewer/window/presentation.h"
#include "settings/settings.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/updates/update_flow.h"
#include "viewer/window/viewer_actions.h"
#include "viewer/window/viewer_menus.h"
#include "viewer/window/viewer_signals.h"
#include "viewer/window/window_size.h"

namespace orvane::viewer {

namespace {

QThreadPool* make_pool(QObject* parent, int threads) {
    auto* p = new QThreadPool(parent);
    p->setMaxThreadCount(threads);
    return p;
}

QTimer* make_timer(QObject* parent, int interval, bool single_shot) {
    auto* t = new QTimer(parent);
    t->setSingleShot(single_shot);
    if (interval > 0) t->setInterval(interval);
    return t;
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Settings> settings, QWidget* parent)
    : QMainWindow(parent), s(settings ? std::move(settings) : std::make_unique<Settings>()) {
    sig = new ViewerSignals(this);
    pool = make_pool(this, 2);

    setWindowTitle(QStringLiteral("Orvane Photos"));
    // The icon is drawn at seven sizes and sent to the window system whole: it follows the first
    // frame (after_first_frame) rather than delaying it.
    setAcceptDrops(true);
    resize(initial_window_size(screen()->availableGeometry().size()));
    setMinimumSize(560, 400);

    // Timers first: the collaborators connect to them.
    anim_timer = make_timer(this, 0, true);
    loading_timer = make_timer(this, 220, true);
    rescan_timer = make_timer(this, 700, true);
    watcher = new QFileSystemWatcher(this);

    actions = new ViewerActions(*this);
    menus = new ViewerMenus(*this);
    build_ui();
    nav = new Navigator(*this);
    loader = new ImageLoader(*this);
    player = new PagePlayer(*this);
    updates = new UpdateFlow(*this);
    presentation = new Presentation(*this);
    fileops = new FileOperations(*this);
    saver = new ImageSaver(*this);
    EditHooks edit_hooks;
    edit_hooks.record = [this] { return current; };
    edit_hooks.path = [this] { return current_path(); };
    edit_hooks.confirm_in_place = [this](const QString& path, const QString& what) {
        return saver->confirm_in_place(path, what);
    };
    edit_hooks.file_unchanged = [this](const QString& path) { return saver->file_unchanged(path); };
    edit_hooks.reload_saved = [this](const QString& path) { saver->reload_saved(path); };
    edit_hooks.save_copy_as = [this](const QImage& image, QSize size) {
        saver->save_copy_as(image, size);
    };
    edit_hooks.warn = [this](const QString& title, const QString& text) {
        saver->warn(title, text);
    };
    edit = new EditTools(*this, *canvas, *s, std::move(edit_hooks));

    connect(sig, &ViewerSignals::loaded, loader, &ImageLoader::on_loaded, Qt::QueuedConnection);
    connect(sig, &ViewerSignals::page, player, &PagePlayer::on_page, Qt::QueuedConnection);
    connect(canvas, &ImageCanvas::zoomChanged, player, &PagePlayer::on_zoom);
    connect(canvas, &ImageCanvas::navigate, this, [this](int delta) { step(delta); });
    connect(canvas, &ImageCanvas::doubleClicked, this, [this] { toggle_fullscreen(); });
    connect(canvas, &ImageCanvas::contextRequested, menus, &ViewerMenus::context_menu);
    connect(empty, &EmptyState::openFilesRequested, this, [this] { open_dialog(); });
    connect(empty, &EmptyState::openFolderRequested, this, [this] { open_folder_dialog(); });
    connect(empty, &EmptyState::libraryRequested, this, [this] { open_library(); });
    connect(empty, &EmptyState::recentRequested, this, [this](const QString& p) { open_path(p); });

    apply_settings();

    connect(rescan_timer, &QTimer::timeout, nav, &Navigator::rescan);
    connect(watcher, &QFileSystemWatcher::directoryChanged, rescan_timer,
            qOverload<>(&QTimer::start));

    const QVariant geometry = s->q.value(QStringLiteral("geometry"));
    if (geometry.isValid()) restoreGeometry(geometry.toByteArray());

    update_ui_state();
    refresh_recent();
}

MainWindow::~MainWindow() {
    // Workers report to sig, a child of this window: none may outlive it.
    closing = true;
    shutdown_pools();
    // The canvas outlives this body; its last events must not reach a half-destroyed window.
    canvas->removeEventFilter(presentation);
    canvas->removeEventFilter(this);
}

void MainWindow::shutdown_pools() {
    updates->shutdown();
    loader->forget_requests();  // queued decodes dropped, running ones told to stop
    strip->stop();
    pool->waitForDone();
    strip->wait();
}

// ---- widgets ----

void MainWindow::build_ui() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    topbar = new TopBar(*this);
    column->addWidget(topbar);
    column->addWidget(build_middle(), 1);
    strip = new ThumbStrip(*this, central);
    column->addWidget(strip);

    empty = new EmptyState(canvas);
    toast = new Toast(canvas);
    setCentralWidget(central);
}

QWidget* MainWindow::build_middle() {
    auto* middle = new QWidget(this);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    canvas = new ImageCanvas(middle);
    canvas->installEventFilter(this);
    row->addWidget(canvas, 1);

    info_panel = new InfoPanel(middle);
    row->addWidget(info_panel);
    return middle;
}

void MainWindow::apply_settings() {
    canvas->wheel_zooms = s->get_bool(QStringLiteral("wheel_zooms"));
    canvas->upscale_small = s->get_bool(QStringLiteral("upscale_small"));
    canvas->checker_alpha = s->get_bool(QStringLiteral("checker_alpha"));
    QString bg = s->get_string(QStringLiteral("background"));
    if (!theme::is_background(bg)) bg = QString::fromLatin1(theme::DEFAULT_BACKGROUND);
    canvas->background = bg;
    if (QAction* a = actions->bg_action(bg)) a->setChecked(true);
    QAction* sort = actions->sort_action(s->get_string(QStringLiteral("sort_key")));
    if (!sort) sort = actions->sort_action(QStringLiteral("nome"));
    sort->setChecked(true);
    for (QAction* a : {actions->a_sort_desc, actions->a_thumbs, actions->a_info})
        a->blockSignals(true);
    actions->a_sort_desc->setChecked(s->get_bool(QStringLiteral("sort_desc")));
    actions->a_thumbs->setChecked(s->get_bool(QStringLiteral("show_thumbs")));
    actions->a_info->setChecked(s->get_bool(QStringLiteral("show_info")));
    for (QAction* a : {actions->a_sort_desc, actions->a_thumbs, actions->a_info})
        a->blockSignals(false);
    if (presentation) presentation->set_interval(s->get_int(QStringLiteral("slide_interval")));
    // Fitted again under the new upscale rule; rotation and mirroring stay.
    if (!canvas->image().isNull()) canvas->set_image(canvas->image(), false);
    canvas->update();
}

// ---- public operations ----

void MainWindow::open_paths(const QStringList& paths) {
    nav->open_paths(paths);
}
void MainWindow::open_path(const QString& path) {
    nav->open_path(path);
}
void MainWindow::open_dialog() {
    nav->open_dialog();
}
void MainWindow::open_folder_dialog() {
    nav->open_folder_dialog();
}
void MainWindow::step(int delta) {
    loader->step(delta);
}
void MainWindow::go(int i, int direction) {
    loader->go(i, direction);
}

void MainWindow::open_library() {
    if (presentation->slideshow()) toggle_slideshow();
    if (isFullScreen()) toggle_fullscreen();
    auto* library = qobject_cast<gallery::Gallery*>(gallery.data());
    if (!library) {
        gallery::GalleryHooks hooks;
        hooks.read_int = [this](const QString& key) { return s->get_int(key); };
        hooks.write_int = [this](const QString& key, int value) { s->set(key, value); };
        hooks.set_slide_interval = [this](int ms) { presentation->slide_timer().setInterval(ms); };
        library = new gallery::Gallery(this, std::move(hooks));
        library->reveal_in_folder = [](const QString& path) { platform::reveal_in_folder(path); };
        connect(library, &gallery::Gallery::openImage, this,
                [this](const QString& path) { open_library_image(path); });
        connect(library, &gallery::Gallery::slideshowRequested, this,
                [this](const QStringList& paths) { start_gallery_slideshow(paths); });
        gallery = library;
    }
    library->show();
    library->raise();
    library->activateWindow();
}

void MainWindow::open_library_image(const QString& path) {
    // The viewer steps through the gallery's page, not through the file's folder.
    auto* library = qobject_cast<gallery::Gallery*>(gallery.data());
    if (!library) return;
    QStringList list;
    for (const QVariantMap& row : library->model->rows)
        list << row.value(QStringLiteral("path")).toString();
    const int at = int(list.indexOf(path));
    if (at < 0) return;
    nav->set_folder(QString(), list, at);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::start_gallery_slideshow(const QStringList& paths) {
    if (paths.isEmpty()) return;
    if (presentation->slideshow()) toggle_slideshow();
    if (gallery) gallery->hide();
    nav->set_folder(QString(), paths, 0);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    toggle_slideshow();
}

void MainWindow::show_toast(const QString& text, int ms) {
    toast->setText(text);
    position_overlays();
    toast->show_toast(text, ms);
}

QString MainWindow::current_path() const {
    return index >= 0 && index < files.size() ? files[index] : QString();
}

bool MainWindow::image_present() const {
    return current && current->ok();
}

// ---- presentation, strip and panel hooks ----

void MainWindow::toggle_slideshow() {
    presentation->toggle_slideshow();
}
void MainWindow::toggle_fullscreen() {
    presentation->toggle_fullscreen();
}
void MainWindow::toggle_maximized() {
    presentation->toggle_maximized();
}
void MainWindow::escape() {
    presentation->escape();
}
void MainWindow::update_ui_state() {
    presentation->update_ui_state();
    if (edit) edit->update_state();
}

void MainWindow::rebuild_strip() {
    strip->rebuild();
    presentation->update_panels();
}

void MainWindow::sync_strip() {
    strip->sync();
}

void MainWindow::fill_info(const RecordPtr& record) {
    info_panel->fill(record.get());
}

void MainWindow::refresh_recent() {
    empty->refresh_recent(s->get_list(QStringLiteral("recent")));
}

void MainWindow::position_overlays() {
    empty->setGeometry(0, 0, canvas->width(), canvas->height());
    toast->place();
    if (edit) edit->place();
}

void MainWindow::set_background(const QString& key) {
    s->set(QStringLiteral("background"), key);
    canvas->background = key;
    if (QAction* a = actions->bg_action(key)) a->setChecked(true);
    canvas->update();
}

void MainWindow::cycle_background() {
    const auto& bgs = actions->bg_actions;
    std::size_t at = 0;
    for (std::size_t i = 0; i < bgs.size(); ++i)
        if (bgs[i].first == canvas->background) at = i;
    const auto& [key, action] = bgs[(at + 1) % bgs.size()];
    set_background(key);
    show_toast(QStringLiteral("Fundo: ") + action->text());
}

void MainWindow::check_updates() {
    updates->check_updates(true);
}

// ---- file operations, saving and printing ----
void MainWindow::delete_current() {
    fileops->delete_current();
}
void MainWindow::rename_current() {
    fileops->rename_current();
}
void MainWindow::save_in_place() {
    saver->save_in_place();
}
void MainWindow::save_as() {
    saver->save_as();
}
void MainWindow::print_image() {
    saver->print_current();
}
void MainWindow::copy_image() {
    fileops->copy_image();
}
void MainWindow::copy_file() {
    fileops->copy_file();
}
void MainWindow::copy_path() {
    fileops->copy_path();
}
void MainWindow::reveal() {
    fileops->reveal();
}
void MainWindow::open_with() {
    fileops->open_with();
}
void MainWindow::set_wallpaper() {
    fileops->set_wallpaper();
}
void MainWindow::develop_raw_full() {
    fileops->develop_raw();
}

void MainWindow::make_default_viewer() {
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
        *s, [this] { make_default_viewer(); }, this);
    const bool raw_full = s->get_bool(QStringLiteral("raw_full"));
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.apply();
    apply_settings();
    presentation->update_panels();
    if (s->get_bool(QStringLiteral("raw_full")) == raw_full) return;
    // RAW files decode differently now: drop their records and show the current one again.
    DecodeCache& cache = loader->cache;
    for (const QString& path : cache.paths())
        if (decoders::RAW_EXTS.count(decoders::ext_of(path))) cache.remove(path);
    const QString path = current_path();
    if (!path.isEmpty() && decoders::RAW_EXTS.count(decoders::ext_of(path))) go(index);
}

void MainWindow::show_about() {
    dialogs::AboutDialog dialog(this);
    dialog.exec();
}

// ---- events ----

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    platform::dark_title_bar(this);
    position_overlays();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    closing = true;
    for (QTimer* t : {anim_timer, loading_timer, rescan_timer, &presentation->slide_timer(),
                      &presentation->cursor_timer(), &toast->toast_timer})
        t->stop();
    strip->stop();
    updates->shutdown();
    if (auto* library = qobject_cast<gallery::Gallery*>(gallery.data())) library->shutdown();
    pool->clear();
    pool->waitForDone();
    strip->wait();
    if (!isFullScreen()) s->q.setValue(QStringLiteral("geometry"), saveGeometry());
    s->q.sync();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    if (paths.isEmpty()) return;
    open_paths(paths);
    activateWindow();
}

void MainWindow::after_first_frame() {
    if (first_frame_shown_) return;
    first_frame_shown_ = true;
    setWindowIcon(theme::app_icon());
    emit firstFrameShown();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The strip filters its own viewport and the presentation the canvas's mouse moves.
    if (watched == canvas && event->type() == QEvent::Resize) position_overlays();
    // The canvas is painted with the rest of the window and the frame reaches the screen when
    // that paint returns: a zero timer runs after it.
    if (watched == canvas && event->type() == QEvent::Paint && !first_frame_pending_) {
        first_frame_pending_ = true;
        QTimer::singleShot(0, this, &MainWindow::after_first_frame);
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace orvane::viewer
