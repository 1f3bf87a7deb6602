/*
 * Builds the library window's widgets, wires its collaborators' signals and runs the flow between
 * them. The catalogue is opened on the pool; opened() stores it, fills the folder box and tag
 * filters, then asks for the first page. Each load() takes a fresh query_id, and results() and
 * cover_ready() apply only replies carrying the latest one. A scan started here ends in
 * scan_finished(), which refreshes the roots, the tag values and the page. The closing flag, set
 * first by shutdown(), makes every late reply return at once.
 */
#include "gallery/gallery.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <future>
#include <utility>

#include "base/data_dir.h"
#include "gallery/card_menu.h"
#include "gallery/catalogue_opener.h"
#include "gallery/collection_hero.h"
#include "gallery/filter_bar.h"
#include "gallery/gallery_model.h"
#include "gallery/gallery_sidebar.h"
#include "gallery/library_manager.h"
#include "gallery/page_query.h"
#include "gallery/paging_bar.h"
#include "gallery/photo_grid.h"
#include "gallery/photo_sources_dialog.h"
#include "gallery/scan_control.h"
#include "gallery/similar_search.h"
#include "gallery/similar_view.h"
#include "gallery/task.h"
#include "library/library.h"
#include "library/path_forms.h"
#include "library/program_folders.h"
#include "theme/logo.h"
#include "theme/screen_fit.h"

namespace orvane::gallery {

namespace {

// An explicit path wins; otherwise the file goes in the data directory, or in the temporary
// directory when app::data_dir() throws.
QString data_file(const QString& given, const QString& name) {
    if (!given.isEmpty()) return given;
    try {
        return QDir(app::data_dir()).filePath(name);
    } catch (...) {
        return QDir(QDir::tempPath()).filePath(name);
    }
}

const QString OPEN_FAILED = QStringLiteral("Não foi possível abrir a biblioteca: ");
const QString OPENING_TEXT = QStringLiteral("Abrindo a biblioteca…");
const QString REVIEW_TEXT =
    QStringLiteral("Escolha as pastas de fotos para substituir a busca antiga em discos inteiros.");

}  // namespace

Gallery::Gallery(QWidget* parent, GalleryHooks hooks, const QString& database,
                 const QString& cache_directory)
    : QMainWindow(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Biblioteca — Orvane Photos"));
    setMinimumSize(650, 480);
    theme::fit_to_screen(this, QSize(1280, 860));
    pool = new QThreadPool(this);
    pool->setMaxThreadCount(2);
    opener_ =
        new CatalogueOpener(data_file(database, QStringLiteral("biblioteca.sqlite3")), pool, this);
    query_ = new PageQuery(pool, this);
    favorite_signals_ = new Signals(this);
    model = new GalleryModel(data_file(cache_directory, QStringLiteral("miniaturas")), this);
    // A stored width outside 160–360 is pulled to the nearer bound: 500 gives 360, 100 gives 160.
    if (hooks_.read_int)
        card_width = std::clamp(hooks_.read_int(QStringLiteral("gallery_card_width")), 160, 360);
    reveal_in_folder = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };

    auto* content = new QWidget(this);
    setCentralWidget(content);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sidebar = new GallerySidebar(content);
    layout->addWidget(sidebar);
    // On a short window the page scrolls as a whole: no row is squeezed over another and the
    // grid keeps one row of cards.
    auto* page = new QScrollArea(content);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body is built before connect_parts(), which connects to the widgets it creates.
    page->setWidget(build_body(page));
    page->widget()->setAutoFillBackground(false);
    page->viewport()->setAutoFillBackground(false);
    layout->addWidget(page, 1);
    // Signals are connected before the catalogue is opened, so the opener's reply has its slots in
    // place.
    connect_parts();
    refresh_roots();
    open_catalogue();
}

Gallery::~Gallery() {
    // shutdown() sets closing, so it runs once whether it was called directly or only here.
    if (!closing) shutdown();
}

QWidget* Gallery::build_body(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(22, 18, 22, 12);
    layout->setSpacing(12);

    auto* heading_row = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Explorar sua coleção"), body);
    heading->setObjectName(QStringLiteral("galleryHeading"));
    heading_row->addWidget(heading);
    heading_row->addStretch(1);
    auto* manage = new QPushButton(QStringLiteral("Gerenciar"), body);
    connect(manage, &QPushButton::clicked, this, &Gallery::manage_library);
    heading_row->addWidget(manage);
    layout->addLayout(heading_row);

    auto* mode_row = new QHBoxLayout;
    slideshow_button = new QPushButton(QStringLiteral("Apresentação"), body);
    slideshow_button->setEnabled(false);
    slideshow_button->setToolTip(
        QStringLiteral("F5: apresentar as fotos selecionadas ou as fotos "
                       "desta página. Espaço pausa; Esc sai."));
    mode_row->addWidget(slideshow_button);
    interval = new QSpinBox(body);
    interval->setRange(1, 120);
    interval->setSuffix(QStringLiteral(" s por foto"));
    interval->setAccessibleName(QStringLiteral("Intervalo da apresentação de slides"));
    // The range is set first, so a stored value outside 1–120 is clamped by the spin box.
    interval->setValue(hooks_.read_int ? hooks_.read_int(QStringLiteral("slide_interval")) : 4);
    mode_row->addWidget(interval);
    mode_row->addStretch(1);
    maximize_button = new QPushButton(QStringLiteral("Maximizar"), body);
    fullscreen_button = new QPushButton(QStringLiteral("Tela cheia"), body);
    mode_row->addWidget(maximize_button);
    mode_row->addWidget(fullscreen_button);
    layout->addLayout(mode_row);

    hero = new CollectionHero(body);
    layout->addWidget(hero);
    scan = new ScanControl(pool, body);
    layout->addWidget(scan);
    filters = new FilterBar(card_width, body);
    layout->addWidget(filters);

    similar = new SimilarView(pool, body);
    layout->addWidget(similar);
    view = new PhotoGrid(model, body);
    layout->addWidget(view, 1);
    card_menu = new CardMenu(view, model);

    paging = new PagingBar(body);
    layout->addWidget(paging);
    status = new QLabel(
        QStringLiteral("Adicione pastas ou analise o PC para criar sua biblioteca."), body);
    status->setWordWrap(true);
    layout->addWidget(status);
    return body;
}

void Gallery::connect_parts() {
    connect(query_, &PageQuery::pageArrived, this, &Gallery::results);
    connect(query_, &PageQuery::failed, this, [this](const QString& message) {
        // Replies that arrive after shutdown() began are dropped; the same guard is used by every
        // reply slot here.
        if (closing) return;
        set_status(QStringLiteral("Não foi possível consultar a biblioteca: ") + message);
    });
    connect(query_, &PageQuery::coverArrived, this, &Gallery::cover_ready);
    connect(favorite_signals_, &Signals::result, this, &Gallery::load);
    connect(favorite_signals_, &Signals::error, this, [this](const QString& message) {
        if (closing) return;
        set_status(QStringLiteral("Não foi possível salvar as favoritas: ") + message);
    });
    connect(opener_, &CatalogueOpener::opened, this, &Gallery::opened);
    connect(opener_, &CatalogueOpener::failed, this, [this](const QString& message) {
        if (closing) return;
        set_status(OPEN_FAILED + message);
        // The manager is refreshed so its view shows the failed state too.
        if (manager) manager->refresh();
    });

    connect(sidebar, &GallerySidebar::exploreRequested, filters, &FilterBar::clear_filters);
    connect(sidebar, &GallerySidebar::favoritesRequested, this,
            [this] { filters->favorites->setChecked(true); });
    connect(sidebar, &GallerySidebar::managerRequested, this, &Gallery::manage_library);
    connect(slideshow_button, &QPushButton::clicked, this, &Gallery::start_slideshow);
    connect(interval, &QSpinBox::valueChanged, this, &Gallery::set_slide_interval);
    connect(maximize_button, &QPushButton::clicked, this, &Gallery::toggle_maximized);
    connect(fullscreen_button, &QPushButton::clicked, this, &Gallery::toggle_fullscreen);
    connect(hero, &CollectionHero::clicked, this, [this] {
        // With cards on the page the banner opens the first one; on an empty page it starts adding
        // a folder.
        if (model->rowCount() > 0)
            open_current(model->index(0));
        else
            add_folder();
    });

    connect(scan, &ScanControl::addRequested, this, &Gallery::add_folder);
    connect(scan, &ScanControl::chooseRequested, this, &Gallery::choose_locations);
    connect(scan, &ScanControl::refreshRequested, this, [this] {
        if (!library) {
            // A catalogue that could not be opened (locked, say) is tried again.
            if (!opener_->busy()) open_catalogue();
            return;
        }
        try {
            // roots() can throw; the failure goes to the status line instead of starting a scan.
            start_scan(library->roots());
        } catch (const std::exception& failure) {
            set_status(OPEN_FAILED + QString::fromUtf8(failure.what()));
        }
    });
    connect(scan, &ScanControl::statusChanged, this, &Gallery::set_status);
    connect(scan, &ScanControl::finished, this, &Gallery::scan_finished);

    // Before the page is asked for, so that a filter of the user's ends the similar photos' view.
    connect_similar();
    connect(filters, &FilterBar::changed, this, &Gallery::reset_query);
    connect(filters, &FilterBar::cardWidthChanged, this, &Gallery::set_card_width);
    connect(paging, &PagingBar::turnRequested, this, &Gallery::turn);
    connect(paging, &PagingBar::favoriteRequested, this, &Gallery::toggle_favorite);
    connect(paging, &PagingBar::revealRequested, this, &Gallery::reveal_current);
    connect(view, &QListView::activated, this, &Gallery::open_current);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Gallery::selection_changed);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Gallery::selection_changed);

    // WindowShortcut: the keys act anywhere in this window, whichever child has focus.
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(QStringLiteral("Ctrl+F")), [this] { filters->search->setFocus(); });
    shortcut(QKeySequence(QStringLiteral("Ctrl+L")), [this] { filters->focus_folder(); });
    shortcut(QKeySequence(Qt::Key_F11), [this] { toggle_fullscreen(); });
    shortcut(QKeySequence(Qt::Key_F5), [this] { start_slideshow(); });
    // Escape only leaves full screen; leave_fullscreen() does nothing in any other state.
    shortcut(QKeySequence(Qt::Key_Escape), [this] { leave_fullscreen(); });
}

bool Gallery::busy() const {
    // Only a running scan makes the window busy; queries and open jobs do not.
    return scan->busy;
}

void Gallery::set_status(const QString& text) {
    status->setText(text);
}

bool Gallery::review_needed() const {
    if (!library) return false;
    // A failure reading the roots counts as no review needed.
    try {
        return review_needed(library->roots());
    } catch (...) {
    }
    return false;
}

bool Gallery::review_needed(const QStringList& roots) {
    for (const QString& root : roots)
        if (library::drive_root(root) || library::program_directory(root, false)) return true;
    return false;
}

// ---- opening the catalogue ----

void Gallery::open_catalogue() {
    // Repeated requests start at most one open: none while closing, once a catalogue is held, or
    // while an open is running.
    if (closing || library || opener_->busy()) return;
    set_status(OPENING_TEXT);
    opener_->open();
}

void Gallery::opened(std::shared_ptr<const library::Library> catalogue, const QStringList& roots) {
    if (closing) return;
    // The catalogue is stored before anything below runs, since each of them reads library.
    library = std::move(catalogue);
    sources_need_review = review_needed(roots);
    filters->refresh_roots(roots);
    filters->refresh_tag_values(pool, library);
    if (manager) manager->refresh();
    load();
    // std::exchange empties the pending path before the call, so it is handled once.
    if (!similar_waiting_.isEmpty()) show_similar(std::exchange(similar_waiting_, QString()));
    if (import_waiting_) {
        import_waiting_ = false;
        initial_import();
    }
}

// ---- queries ----

void Gallery::load() {
    if (closing) return;
    if (!library) return;
    // While the sources need review no query is made; the grid keeps whatever rows it had.
    if (sources_need_review) {
        set_status(REVIEW_TEXT);
        return;
    }
    if (similar->active()) {
        // The catalogue changed under the similar photos' view: it is looked up again.
        ++query_id;
        similar->refresh(library);
        return;
    }
    // Each query gets the next number: if loads 5 and 6 are in flight and reply 5 arrives last,
    // results() ignores it.
    const int number = ++query_id;
    library::QueryOptions options;
    QString problem;
    // options() refuses a period whose start is after its end; the previous page stays shown.
    if (!filters->options(page, options, problem)) {
        set_status(problem);
        return;
    }
    query_->ask_page(number, library, options);
}

void Gallery::results(int number, const library::QueryPage& reply) {
    // Only the latest query's reply is applied; older ones and replies after shutdown are dropped.
    if (closing || number != query_id) return;
    total = reply.total;
    if (reply.rows.isEmpty() && page > 0 && total > 0) {
        // The filters shrank the result: show its last page instead of an empty one.
        page = (total - 1) / PAGE_SIZE;
        load();
        return;
    }
    model->replace(reply.rows);
    slideshow_button->setEnabled(!reply.rows.isEmpty());
    hero->total = total;
    // The old cover is cleared so it never stands over a different page while the new one loads.
    hero->image = QImage();
    hero->update();
    filters->set_collection(filters->favorites->isChecked());
    if (!reply.rows.isEmpty())
        query_->ask_cover(number, reply.rows.first().value(QStringLiteral("path")).toString());
    paging->show_page(page, total);
    selection_changed();
    // During a scan the status line is left to the scan's progress.
    if (!busy())
        set_status(total == 0 ? QStringLiteral("Nenhuma imagem encontrada. Adicione uma pasta ou "
                                               "ajuste os filtros.")
                              : QStringLiteral("Clique duas vezes para abrir · Selecione uma "
                                               "imagem para favoritar"));
}

void Gallery::cover_ready(int number, const QImage& image) {
    if (closing || number != query_id) return;
    hero->image = image;
    hero->update();
}

void Gallery::reset_query() {
    page = 0;
    load();
}

void Gallery::turn(int delta) {
    // Turning below page 0 stays at 0; turning past the end is brought back by the last-page rule
    // in results().
    page = std::max<qint64>(0, page + delta);
    load();
}

void Gallery::refresh_roots() {
    QStringList roots;
    try {
        // roots() can throw; the folder box is then refreshed with an empty list.
        if (library) roots = library->roots();
    } catch (...) {
        // The folder box keeps only its first entry; the query reports the catalogue's failure.
    }
    filters->refresh_roots(roots);
}

void Gallery::sources_changed() {
    sources_need_review = review_needed();
    // The folder box first: a query under a folder filter that no longer exists finds nothing.
    refresh_roots();
    reset_query();
}

// ---- sources and scans ----

void Gallery::initial_import() {
    if (closing || busy() || initial_import_handled) return;
    // The first-show import is deferred while the catalogue opens; opened() runs it again.
    if (opener_->busy()) {
        import_waiting_ = true;  // runs once the catalogue is open
        return;
    }
    // Marked handled before the catalogue check, so a catalogue that failed to open gets no import
    // later.
    initial_import_handled = true;
    if (!library) return;
    QStringList roots;
    try {
        roots = library->roots();
    } catch (const std::exception& failure) {
        set_status(OPEN_FAILED + QString::fromUtf8(failure.what()));
        return;
    }
    // Sources that need review, or no sources at all, open the chooser; otherwise the saved roots
    // are scanned again.
    if (sources_need_review || roots.isEmpty())
        choose_locations();
    else
        start_scan(roots);
}

void Gallery::choose_locations() {
    if (busy() || closing) return;
    // Set here too, so the deferred first-show import does not open a second chooser after the
    // user did.
    initial_import_handled = true;
    // One chooser at a time: a visible one is brought to the front instead of replaced.
    if (sources_dialog && sources_dialog->isVisible()) {
        sources_dialog->raise();
        sources_dialog->activateWindow();
        return;
    }
    QStringList roots;
    try {
        if (library) roots = library->roots();
    } catch (...) {
    }
    // A previous hidden dialog is deleted later; the QPointer member nulls itself when it goes.
    if (sources_dialog) sources_dialog->deleteLater();
    sources_dialog = new PhotoSourcesDialog(roots, this);
    connect(sources_dialog, &PhotoSourcesDialog::sourcesChosen, this,
            [this](const QStringList& paths) { start_scan(paths, true); });
    sources_dialog->show();
}

void Gallery::add_folder() {
    choose_locations();
    // The chooser opens with its folder browser already showing.
    if (sources_dialog) sources_dialog->browse();
}

void Gallery::start_scan(const QStringList& roots, bool replace_sources) {
    // Refused while a scan runs, while closing, or while the library manager is working.
    if (busy() || closing || (manager && manager->working)) return;
    // No catalogue and no open in flight means the open failed; its error is shown.
    if (!library && !opener_->busy()) {
        set_status(OPEN_FAILED + opener_->error());
        return;
    }
    if (roots.isEmpty()) {
        set_status(QStringLiteral("Adicione uma pasta primeiro."));
        return;
    }
    QStringList unique;
    for (const QString& root : roots) {
        const QString form = library::canonical(root);
        // Paths with the same canonical form are scanned once; the first keeps its place in the
        // order.
        if (!unique.contains(form)) unique << form;
    }
    for (const QString& root : unique) {
        // One drive root or program folder refuses the whole scan, not just that root.
        if (library::drive_root(root) || library::program_directory(root, false)) {
            set_status(
                QStringLiteral("Escolha uma pasta de fotos, não uma unidade inteira ou "
                               "pasta de programas."));
            return;
        }
    }
    initial_import_handled = true;
    // While the catalogue is still opening, the scan's worker waits for it (or fails with it).
    const std::shared_ptr<const library::Library> open = library;
    const CatalogueOpening opening = opener_->opening();
    scan->start([open, opening] { return open ? open : opening.get(); }, unique, replace_sources);
    // The manager's buttons follow the scan's busy state.
    if (manager) manager->update_enabled();
}

void Gallery::scan_finished() {
    // After a scan the review flag, folder box and tag values follow the catalogue before the page
    // is asked for again.
    if (manager) manager->refresh();
    sources_need_review = review_needed();
    refresh_roots();
    filters->refresh_tag_values(pool, library);
    load();
}

// ---- selection, favourites, opening ----

void Gallery::selection_changed() {
    paging->show_selection(view->selected_rows());
}

void Gallery::toggle_favorite() {
    const QList<QVariantMap> rows = view->selected_rows();
    if (rows.isEmpty() || !library) return;
    QStringList paths;
    for (const QVariantMap& row : rows) paths << row.value(QStringLiteral("path")).toString();
    // If every selected card is a favourite they are all unmarked; otherwise all are marked: two
    // favourites among three selected marks all three.
    const bool value = !PagingBar::all_favorite(rows);
    // Written on the pool: a catalogue locked by a scan's batch or another program makes the
    // write wait, never the window. Started at once, on a thread beyond the pool's two when both
    // are busy, since closing the window drops the tasks still queued.
    const std::shared_ptr<const library::Library> catalogue = library;
    pool->reserveThread();
    // On success favorite_signals_ emits result, which is connected to load(), so the page is
    // asked for again with the new marks; errors go to the status line.
    pool->startOnReservedThread(new Task(
        [catalogue, paths, value] {
            catalogue->favorite_many(paths, value);
            return QVariant();
        },
        favorite_signals_));
}

void Gallery::reveal_current() {
    const QModelIndex current = view->currentIndex();
    // The row is checked against the model too, since the current index can outlive a model
    // replace.
    if (!current.isValid() || current.row() >= model->rows.size()) return;
    reveal_in_folder(model->rows[current.row()].value(QStringLiteral("path")).toString());
}

void Gallery::open_current(const QModelIndex& index) {
    if (!index.isValid() || index.row() < 0 || index.row() >= model->rows.size()) return;
    const QString path = model->rows[index.row()].value(QStringLiteral("path")).toString();
    // A missing file, on an unplugged drive say, keeps the window open and says so instead of
    // reaching the viewer.
    if (QFileInfo(path).isFile()) {
        emit openImage(path);
        hide();
    } else {
        set_status(
            QStringLiteral("Arquivo indisponível. Reconecte a unidade ou atualize a biblioteca."));
    }
}

void Gallery::start_slideshow() {
    const QStringList paths = view->slideshow_paths();
    if (!paths.isEmpty()) emit slideshowRequested(paths);
}

void Gallery::set_slide_interval(int seconds) {
    if (hooks_.write_int) hooks_.write_int(QStringLiteral("slide_interval"), seconds);
    // The hook takes milliseconds: 4 s gives 4000.
    if (hooks_.set_slide_interval) hooks_.set_slide_interval(seconds * 1000);
}

// ---- layout and window modes ----

void Gallery::set_card_width(int value) {
    card_width = value;
    if (hooks_.write_int) hooks_.write_int(QStringLiteral("gallery_card_width"), value);
    resize_cards();
}

void Gallery::resize_cards() {
    // The viewport's width is used, so the scroll bar's width is not counted as room for cards.
    layout_cards(view->viewport()->width());
}

void Gallery::layout_cards(int viewport_width) {
    view->layout_cards(viewport_width, card_width);
}

void Gallery::toggle_maximized() {
    // From full screen this goes to maximized; from maximized to normal; otherwise it maximizes.
    if (isFullScreen())
        showMaximized();
    else if (isMaximized())
        showNormal();
    else
        showMaximized();
    update_window_buttons();
}

void Gallery::toggle_fullscreen() {
    if (isFullScreen()) {
        leave_fullscreen();
        return;
    }
    // Remembered so leaving full screen returns to maximized or normal as it was.
    was_maximized_ = isMaximized();
    showFullScreen();
    update_window_buttons();
}

void Gallery::leave_fullscreen() {
    if (!isFullScreen()) return;
    if (was_maximized_)
        showMaximized();
    else
        showNormal();
    update_window_buttons();
}

void Gallery::update_window_buttons() {
    maximize_button->setText(isMaximized() ? QStringLiteral("Restaurar")
                                           : QStringLiteral("Maximizar"));
    fullscreen_button->setText(isFullScreen() ? QStringLiteral("Sair da tela cheia")
                                              : QStringLiteral("Tela cheia"));
}

// ---- events and shutdown ----

void Gallery::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show schedules the import, 250 ms later on the event loop; later shows do
    // nothing.
    if (!initial_import_scheduled) {
        initial_import_scheduled = true;
        QTimer::singleShot(250, this, &Gallery::initial_import);
    }
}

void Gallery::closeEvent(QCloseEvent* event) {
    // The window survives until the viewer shuts it down.
    hide();
    event->ignore();
}

void Gallery::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Below 960 pixels wide the sidebar hides; below 680 high the banner hides.
    sidebar->setVisible(width() >= 960);
    hero->setVisible(height() >= 680);
    // Deferred to the event loop, so the cards are laid out after this resize has been handled.
    QTimer::singleShot(0, this, &Gallery::resize_cards);
}

void Gallery::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The button test covers state changes that arrive before build_body() has created the
    // buttons.
    if (event->type() == QEvent::WindowStateChange && maximize_button) update_window_buttons();
}

void Gallery::shutdown() {
    // The flags come first, so any reply arriving while the work below winds down returns at once.
    closing = true;
    scan->closing = true;
    scan->completion_timer.stop();
    filters->filter_timer.stop();
    model->closed = true;
    model->suspended = true;
    scan->cancel_scan();
    if (manager) manager->duplicate_cancel->store(true);
    if (manager) manager->similar->cancel();
    // clear() drops tasks still queued; waitForDone() then blocks until the running ones end.
    pool->clear();
    model->pool->clear();
    pool->waitForDone();
    model->pool->waitForDone();
}

}  // namespace orvane::gallery
