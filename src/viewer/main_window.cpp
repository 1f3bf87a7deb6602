/*
 * Builds the viewer's main window and wires its parts: three thread pools, the timers, the actions
 * and menus, the widgets, then the navigator, loader, page player, file operations and saver, each
 * given the window itself. Most public operations forward to one of those parts, while the window
 * holds the list of files, the current index and the current record and derives the enabled
 * actions, title and panels from them in update_ui_state. Decoded records and pages come back from
 * the pools through ViewerSignals on queued connections. Closing stops every timer, raises the
 * update stop flag and waits for every pool before the settings are written.
 */
#include "viewer/main_window.h"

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
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/platform_flags.h"
#include "decoders/format_registry.h"
#include "platform/desktop.h"
#include "theme/icons.h"
#include "theme/logo.h"
#include "theme/palette.h"
#include "viewer/empty_state.h"
#include "viewer/file_operations.h"
#include "viewer/file_order.h"
#include "viewer/image_canvas.h"
#include "viewer/image_loader.h"
#include "viewer/image_saver.h"
#include "viewer/navigator.h"
#include "viewer/page_player.h"
#include "viewer/settings.h"
#include "viewer/toast.h"
#include "viewer/top_bar.h"
#include "viewer/viewer_actions.h"
#include "viewer/viewer_menus.h"
#include "viewer/viewer_signals.h"

namespace orvane::viewer {

namespace {

// Each pool is a child of the window, so Qt deletes it with the window; its thread count caps how
// many of its tasks run at once.
QThreadPool* make_pool(QObject* parent, int threads) {
    auto* p = new QThreadPool(parent);
    p->setMaxThreadCount(threads);
    return p;
}

// An interval of zero or less leaves QTimer's default of 0 ms.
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
    // The decode pool gets two threads; update work and thumbnails get one each.
    update_pool = make_pool(this, 1);
    // Stop flag for the update work, raised in closeEvent and shutdown_pools before that pool is
    // waited for.
    update_cancel = std::make_shared<std::atomic<bool>>(false);
    pool = make_pool(this, 2);
    thumb_pool = make_pool(this, 1);

    setWindowTitle(QStringLiteral("Orvane Photos"));
    setWindowIcon(theme::app_icon());
    setAcceptDrops(true);
    resize(1280, 820);
    setMinimumSize(560, 400);

    // Timers first: the collaborators connect to them.
    anim_timer = make_timer(this, 0, true);
    // The setting is in seconds and QTimer counts milliseconds, so a stored 5 becomes 5000.
    slide_timer = make_timer(this, s->get_int(QStringLiteral("slide_interval")) * 1000, false);
    cursor_timer = make_timer(this, 2500, true);
    loading_timer = make_timer(this, 220, true);
    rescan_timer = make_timer(this, 700, true);
    thumb_timer = make_timer(this, 60, true);
    watcher = new QFileSystemWatcher(this);

    actions = new ViewerActions(*this);
    menus = new ViewerMenus(*this);
    build_ui();
    nav = new Navigator(*this);
    loader = new ImageLoader(*this);
    player = new PagePlayer(*this);
    fileops = new FileOperations(*this);
    saver = new ImageSaver(*this);

    // ViewerSignals::loaded is emitted from pool threads; the queued connection delivers it to
    // on_loaded on the window's thread.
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

    // Runs only once actions, widgets and helpers exist, since it reads the actions and the canvas
    // together.
    apply_settings();

    // Ticks that land while closing or after the slideshow stopped do nothing.
    connect(slide_timer, &QTimer::timeout, this, [this] {
        if (!closing && slideshow) step(+1);
    });
    // Once the single-shot 2.5 s timer runs out, the cursor is hidden only in fullscreen.
    connect(cursor_timer, &QTimer::timeout, this, [this] {
        if (isFullScreen()) canvas->setCursor(Qt::BlankCursor);
    });
    connect(rescan_timer, &QTimer::timeout, nav, &Navigator::rescan);
    // Every change restarts the 700 ms single-shot timer, so a burst of changes in the folder ends
    // in a single rescan 700 ms after the last one.
    connect(watcher, &QFileSystemWatcher::directoryChanged, rescan_timer,
            qOverload<>(&QTimer::start));

    const QVariant geometry = s->q.value(QStringLiteral("geometry"));
    // Only a stored geometry is restored; otherwise the 1280×820 size set above stays.
    if (geometry.isValid()) restoreGeometry(geometry.toByteArray());

    update_ui_state();
    refresh_recent();
    // The update check after start arrives with the update flow.
}

// Waiting here as well covers a window destroyed without being closed.
MainWindow::~MainWindow() {
    // Workers report to sig, a child of this window: none may outlive it.
    closing = true;
    shutdown_pools();
}

// The stop flag is raised before waiting; clear drops tasks not yet started, so waitForDone blocks
// only for those already running.
void MainWindow::shutdown_pools() {
    update_cancel->store(true);
    update_pool->clear();
    update_pool->waitForDone();
    pool->clear();
    thumb_pool->clear();
    pool->waitForDone();
    thumb_pool->waitForDone();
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
    // Widgets enter the column in order, so the strip sits below the canvas row.
    build_strip();
    column->addWidget(strip);
    make_placeholder();

    // The empty state and toast are children of the canvas, drawn over it; position_overlays sizes
    // them to the canvas.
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
    // The window's eventFilter sees the canvas's resizes and keeps the overlays covering it.
    canvas->installEventFilter(this);
    row->addWidget(canvas, 1);

    info_panel = new QScrollArea(middle);
    info_panel->setObjectName(QStringLiteral("infoPanel"));
    // The panel's width is fixed, so the canvas takes all of the row's spare width through its
    // stretch of 1.
    info_panel->setFixedWidth(310);
    info_panel->setWidgetResizable(true);
    info_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(info_panel);
    body->setObjectName(QStringLiteral("infoPanel"));
    info_layout = new QVBoxLayout(body);
    info_layout->setContentsMargins(16, 6, 16, 16);
    info_panel->setWidget(body);
    row->addWidget(info_panel);
    return middle;
}

void MainWindow::build_strip() {
    strip = new QListWidget(this);
    strip->setObjectName(QStringLiteral("thumbStrip"));
    strip->setViewMode(QListView::IconMode);
    strip->setFlow(QListView::LeftToRight);
    strip->setWrapping(false);
    strip->setMovement(QListView::Static);
    strip->setResizeMode(QListView::Adjust);
    strip->setIconSize(QSize(THUMB_W, THUMB_H));
    strip->setGridSize(QSize(THUMB_W + 12, THUMB_H + 12));
    strip->setUniformItemSizes(true);
    strip->setFixedHeight(THUMB_H + 30);
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A click shows that entry; a row of -1 is ignored.
    connect(strip, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = strip->row(item);
        if (row >= 0) go(row);
    });
    // Every scroll restarts the 60 ms single-shot thumb timer, so its timeout fires once, 60 ms
    // after scrolling stops.
    connect(strip->horizontalScrollBar(), &QScrollBar::valueChanged, thumb_timer,
            qOverload<>(&QTimer::start));
    // The viewport's wheel and resize events go to eventFilter below.
    strip->viewport()->installEventFilter(this);
}

void MainWindow::make_placeholder() {
    // A rounded square inset by 2 pixels on a transparent pixmap, used as every strip item's icon
    // in rebuild_strip.
    QPixmap pixmap(THUMB_W, THUMB_H);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QLatin1String(theme::SURFACE_2)));
    painter.drawRoundedRect(QRectF(2, 2, THUMB_W - 4, THUMB_H - 4), 6, 6);
    placeholder = pixmap;
}

void MainWindow::apply_settings() {
    canvas->wheel_zooms = s->get_bool(QStringLiteral("wheel_zooms"));
    canvas->upscale_small = s->get_bool(QStringLiteral("upscale_small"));
    canvas->checker_alpha = s->get_bool(QStringLiteral("checker_alpha"));
    QString bg = s->get_string(QStringLiteral("background"));
    // An unknown stored value falls back to the theme's default background.
    if (!theme::is_background(bg)) bg = QString::fromLatin1(theme::DEFAULT_BACKGROUND);
    canvas->background = bg;
    if (QAction* a = actions->bg_action(bg)) a->setChecked(true);
    QAction* sort = actions->sort_action(s->get_string(QStringLiteral("sort_key")));
    // An unknown sort key falls back to the "nome" action.
    if (!sort) sort = actions->sort_action(QStringLiteral("nome"));
    sort->setChecked(true);
    // Signals are blocked while the stored states are set, so checking these actions emits no
    // toggled signal.
    for (QAction* a : {actions->a_sort_desc, actions->a_thumbs, actions->a_info})
        a->blockSignals(true);
    actions->a_sort_desc->setChecked(s->get_bool(QStringLiteral("sort_desc")));
    actions->a_thumbs->setChecked(s->get_bool(QStringLiteral("show_thumbs")));
    actions->a_info->setChecked(s->get_bool(QStringLiteral("show_info")));
    for (QAction* a : {actions->a_sort_desc, actions->a_thumbs, actions->a_info})
        a->blockSignals(false);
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
    // The gallery window arrives with the library; until then the viewer stays as it is.
    if (gallery) {
        gallery->show();
        gallery->raise();
        gallery->activateWindow();
    }
}

void MainWindow::open_library_image(const QString& path) {
    // The gallery's rows are the list; without a gallery there is none.
    Q_UNUSED(path);
}

void MainWindow::start_gallery_slideshow(const QStringList& paths) {
    // Starts with the gallery and the slideshow.
    Q_UNUSED(paths);
}

void MainWindow::show_toast(const QString& text, int ms) {
    toast->setText(text);
    position_overlays();
    toast->show_toast(text, ms);
}

QString MainWindow::current_path() const {
    // An index of -1 or one past the end yields an empty path.
    return index >= 0 && index < files.size() ? files[index] : QString();
}

bool MainWindow::image_present() const {
    // True only when a record is current and it reports ok().
    return current && current->ok();
}

// ---- presentation, strip and panel hooks ----

void MainWindow::toggle_slideshow() {}
void MainWindow::toggle_fullscreen() {}
void MainWindow::toggle_maximized() {}
void MainWindow::escape() {}

void MainWindow::update_title() {
    const QString path = current_path();
    if (!path.isEmpty()) {
        const QString name = display_name(path);
        setWindowTitle(name + QStringLiteral(" — Orvane Photos"));
        topbar->lbl_name->setText(name);
        topbar->lbl_name->setToolTip(path);
        // One-based position: the third of twelve files reads "3 de 12".
        topbar->lbl_count->setText(QStringLiteral("%1 de %2").arg(index + 1).arg(files.size()));
    } else {
        setWindowTitle(QStringLiteral("Orvane Photos"));
        topbar->lbl_name->setText(QStringLiteral("Orvane Photos"));
        topbar->lbl_name->setToolTip(QString());
        topbar->lbl_count->clear();
    }
}

void MainWindow::update_ui_state() {
    const bool selected = index >= 0 && index < files.size();
    // ok includes selected, so the chains below that read files[index] and current do so only when
    // both are valid.
    const bool ok = image_present() && selected;
    const bool several = files.size() > 1;
    ViewerActions& a = *actions;
    for (QAction* x : {a.a_prev, a.a_next, a.a_first, a.a_last, a.a_slide}) x->setEnabled(several);
    for (QAction* x :
         {a.a_zoom_in, a.a_zoom_out, a.a_fit, a.a_fill, a.a_actual, a.a_rot_l, a.a_rot_r,
          a.a_flip_h, a.a_flip_v, a.a_copy, a.a_save_as, a.a_print, a.a_wallpaper})
        x->setEnabled(ok);
    topbar->zoom_btn->setEnabled(ok);
    for (QAction* x :
         {a.a_delete, a.a_rename, a.a_reveal, a.a_open_with, a.a_copy_file, a.a_copy_path})
        x->setEnabled(selected);
    // Saving in place needs a transformed view of a single-page, unanimated, not reduced image
    // whose extension is in SAVE_IN_PLACE.
    a.a_save->setEnabled(ok && canvas->has_transform() &&
                         SAVE_IN_PLACE.contains(decoders::ext_of(files[index])) &&
                         !current->animated && current->page_count == 1 && !current->reduced);
    a.a_raw_full->setEnabled(ok && current->raw_preview);

    // The page counter is one-based: page_index 0 of 5 pages reads "1 / 5".
    const bool paged = ok && current->page_count > 1;
    topbar->page_box->setVisible(paged);
    if (paged)
        topbar->lbl_page->setText(
            QStringLiteral("%1 / %2").arg(page_index + 1).arg(current->page_count));
    const bool animated = ok && current->animated;
    topbar->btn_anim->setVisible(animated);
    if (animated)
        topbar->btn_anim->setIcon(
            theme::icon(anim_playing ? QStringLiteral("pause") : QStringLiteral("play")));
    // The empty state appears only when the list itself is empty, not merely when nothing is
    // selected.
    if (!selected && files.isEmpty()) {
        empty->show();
        refresh_recent();
        position_overlays();
    }
    update_title();
    update_panels();
}

void MainWindow::update_panels() {
    // In fullscreen the panels' visibility is left as it is.
    if (isFullScreen()) return;
    info_panel->setVisible(actions->a_info->isChecked());
    // The strip shows only with more than one file.
    const bool strip_on = actions->a_thumbs->isChecked() && files.size() > 1;
    strip->setVisible(strip_on);
    if (strip_on) thumb_timer->start();
}

void MainWindow::toggle_info(bool on) {
    s->set(QStringLiteral("show_info"), on);
    update_panels();
}

void MainWindow::toggle_thumbs(bool on) {
    s->set(QStringLiteral("show_thumbs"), on);
    update_panels();
}

void MainWindow::rebuild_strip() {
    strip->clear();
    // Every item shares the one placeholder icon.
    const QIcon icon(placeholder);
    for (const QString& path : files) {
        auto* item = new QListWidgetItem(icon, QString());
        item->setToolTip(display_name(path));
        // Items carry no label text; the tooltip holds the display name.
        item->setSizeHint(QSize(THUMB_W + 8, THUMB_H + 8));
        strip->addItem(item);
    }
    update_panels();
}

void MainWindow::sync_strip() {
    // Skipped when no strip item exists at the index.
    if (index < 0 || index >= strip->count()) return;
    {
        // The blocker keeps setCurrentRow from emitting the strip's signals.
        const QSignalBlocker blocker(strip);
        strip->setCurrentRow(index);
    }
    strip->scrollToItem(strip->item(index), QAbstractItemView::PositionAtCenter);
    thumb_timer->start();
}

void MainWindow::fill_info(const RecordPtr& record) {
    // The information panel's contents arrive with the panel itself.
    Q_UNUSED(record);
}

void MainWindow::refresh_recent() {
    empty->refresh_recent(s->get_list(QStringLiteral("recent")));
}

void MainWindow::position_overlays() {
    empty->setGeometry(0, 0, canvas->width(), canvas->height());
    toast->place();
}

void MainWindow::set_background(const QString& key) {
    s->set(QStringLiteral("background"), key);
    canvas->background = key;
    if (QAction* a = actions->bg_action(key)) a->setChecked(true);
    canvas->update();
}

void MainWindow::cycle_background() {
    const auto& bgs = actions->bg_actions;
    // at stays 0 when the current background is not in the list, so the second entry follows; with
    // four backgrounds and the current at 3, (3 + 1) % 4 wraps to the first.
    std::size_t at = 0;
    for (std::size_t i = 0; i < bgs.size(); ++i)
        if (bgs[i].first == canvas->background) at = i;
    const auto& [key, action] = bgs[(at + 1) % bgs.size()];
    set_background(key);
    show_toast(QStringLiteral("Fundo: ") + action->text());
}

// Later work: updates and dialogs.
void MainWindow::check_updates() {}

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
    // The message depends on the platform and on whether platform::open_default_apps_settings
    // succeeded.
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

void MainWindow::open_settings() {}
void MainWindow::show_about() {}

// ---- events ----

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Applied on every show, after the base class has handled the event.
    platform::dark_title_bar(this);
    position_overlays();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    closing = true;
    // Timers stop first, so none of their timeouts fires while the pools are drained.
    for (QTimer* t :
         {anim_timer, slide_timer, cursor_timer, loading_timer, rescan_timer, thumb_timer})
        t->stop();
    toast->toast_timer.stop();
    // Same order as shutdown_pools: stop flag, drop queued tasks, then wait for the running ones.
    update_cancel->store(true);
    update_pool->clear();
    update_pool->waitForDone();
    // The gallery, once it exists, is shut down here.
    pool->clear();
    thumb_pool->clear();
    pool->waitForDone();
    thumb_pool->waitForDone();
    // Geometry is saved only outside fullscreen, so the next start restores the windowed size and
    // position.
    if (!isFullScreen()) s->q.setValue(QStringLiteral("geometry"), saveGeometry());
    // Writes the settings to storage before the window goes.
    s->q.sync();
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted; which of them are local files is checked on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    // A drop with no local file is ignored.
    if (paths.isEmpty()) return;
    open_paths(paths);
    activateWindow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas && event->type() == QEvent::Resize) {
        position_overlays();
    } else if (strip && watched == strip->viewport()) {
        if (event->type() == QEvent::Resize) {
            thumb_timer->start();
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            QScrollBar* bar = strip->horizontalScrollBar();
            // A vertical wheel scrolls the strip sideways: one notch down gives -120, which moves
            // it 120 pixels right, since the strip scrolls per pixel.
            bar->setValue(bar->value() - wheel->angleDelta().y());
            // Returning true keeps the wheel from reaching the viewport.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace orvane::viewer
