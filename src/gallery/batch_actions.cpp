/*
 * Runs batch actions on the photos selected in the grid: favourite, rating, keywords, trash, copy
 * and move. Each entry point reads the selection and asks the user where needed through a
 * replaceable service (confirmation, folder picker, keyword dialog, report). It then calls
 * start(), which allows one batch at a time and runs run_batch on a reserved pool thread. Progress
 * comes back as queued status updates. The result or error returns through the Signals carrier to
 * ended() or failed(), which clear the running state and emit the summary and change signals. The
 * batch bar's signals and the menu built by fill_menu lead to the same slots.
 */
#include "gallery/batch_actions.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QThreadPool>

#include "gallery/batch_bar.h"
#include "gallery/batch_report.h"
#include "gallery/keywords_dialog.h"
#include "gallery/paging_bar.h"
#include "gallery/photo_grid.h"
#include "gallery/task.h"
#include "gallery/trash_question.h"
#include "library/library.h"
#include "theme/icons.h"

namespace orvane::gallery {

namespace {

// The default folder picker: a cancelled dialog gives an empty string, which makes
// transfer_to_folder stop.
QString choose(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

// Gives nothing when the dialog is cancelled or no keyword was entered. The paths and the sidecar
// choice are filled in by edit_keywords, since the dialog only knows how many photos there are.
std::optional<BatchRequest> ask_keywords(QWidget* parent, qsizetype photos,
                                         const QStringList& suggestions) {
    KeywordsDialog dialog(photos, suggestions, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.keywords().isEmpty()) return std::nullopt;
    BatchRequest request;
    request.kind = dialog.removing() ? BatchKind::RemoveKeywords : BatchKind::AddKeywords;
    request.keywords = dialog.keywords();
    return request;
}

// Keywords offered for completion.
constexpr int SUGGESTIONS = 500;

// The report is a modeless window deleted on close, so show() returns at once and ended() carries
// on without waiting for it.
void show_report(QWidget* parent, const BatchOutcome& outcome, const QString& folder) {
    auto* report = new BatchReport(outcome, folder, parent);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->show();
}

// The status text for a kind. Favourite and unfavourite share a text, as do adding and removing
// keywords; the empty string at the end is reached only for a value outside the listed kinds.
QString running_text(BatchKind kind) {
    switch (kind) {
        case BatchKind::Favorite:
        case BatchKind::Unfavorite:
            return QStringLiteral("Salvando as favoritas…");
        case BatchKind::Trash:
            return QStringLiteral("Mandando para a lixeira…");
        case BatchKind::Copy:
            return QStringLiteral("Copiando…");
        case BatchKind::Move:
            return QStringLiteral("Movendo…");
        case BatchKind::Rate:
            return QStringLiteral("Gravando a classificação…");
        case BatchKind::AddKeywords:
        case BatchKind::RemoveKeywords:
            return QStringLiteral("Gravando as palavras-chave…");
    }
    return {};
}

}  // namespace

// Any service left empty is filled with the defaults from this file, so a caller can supply only
// the ones it wants to change. The object is a child of the grid, while the result carrier is
// parented to carrier_owner.
BatchActions::BatchActions(PhotoGrid* grid, BatchBar* bar, BatchServices services,
                           QObject* carrier_owner)
    : QObject(grid),
      grid_(grid),
      bar_(bar),
      services_(std::move(services)),
      signals_(new Signals(carrier_owner)) {
    if (!services_.confirm) services_.confirm = confirm_trash;
    if (!services_.choose_folder) services_.choose_folder = choose;
    if (!services_.report) services_.report = show_report;
    if (!services_.ask_keywords) services_.ask_keywords = ask_keywords;
    connect(bar_, &BatchBar::favoriteRequested, this, &BatchActions::favorite);
    connect(bar_, &BatchBar::rateRequested, this, &BatchActions::rate);
    connect(bar_, &BatchBar::keywordsRequested, this, &BatchActions::edit_keywords);
    connect(bar_, &BatchBar::trashRequested, this, &BatchActions::trash);
    connect(bar_, &BatchBar::copyRequested, this, &BatchActions::copy_to_folder);
    connect(bar_, &BatchBar::moveRequested, this, &BatchActions::move_to_folder);
    connect(bar_, &BatchBar::cancelRequested, this, &BatchActions::cancel);
    connect(
        this, &BatchActions::progressed, this,
        [this](qint64 handled, qint64 total) {
            // Updates emitted on the worker thread arrive here through the queued connection. One
            // still queued when ended() or failed() has already run is dropped, so it cannot
            // overwrite the final summary; a typical text reads "Copiando… 3 de 10".
            if (!running_) return;
            bar_->show_progress(handled, total);
            emit statusChanged(running_text(request_.kind) +
                               QStringLiteral(" %1 de %2").arg(handled).arg(total));
        },
        Qt::QueuedConnection);
    connect(signals_, &Signals::result, this, &BatchActions::ended);
    connect(signals_, &Signals::error, this, &BatchActions::failed);
}

// The singular form only for exactly one photo; 3 gives "Mandar 3 fotos para a lixeira?".
QString BatchActions::trash_question(qsizetype count) {
    return count == 1 ? QStringLiteral("Mandar 1 foto para a lixeira?")
                      : QStringLiteral("Mandar %1 fotos para a lixeira?").arg(count);
}

QStringList BatchActions::selected_paths() const {
    QStringList paths;
    for (const library::CatalogueRow& row : grid_->selected_rows())
        paths << row.value(QStringLiteral("path")).toString();
    return paths;
}

// If every selected photo is already a favourite, the batch unfavourites them all; if any is not,
// all become favourites. An empty selection or a running batch is refused by start().
void BatchActions::favorite() {
    const QList<library::CatalogueRow> rows = grid_->selected_rows();
    QStringList paths;
    for (const library::CatalogueRow& row : rows)
        paths << row.value(QStringLiteral("path")).toString();
    start({PagingBar::all_favorite(rows) ? BatchKind::Unfavorite : BatchKind::Favorite, paths, {}});
}

void BatchActions::rate(int rating) {
    BatchRequest request;
    request.kind = BatchKind::Rate;
    request.paths = selected_paths();
    request.rating = rating;
    // true only when a tags_to_sidecar service exists and answers true.
    request.to_sidecar = services_.tags_to_sidecar && services_.tags_to_sidecar();
    start(request);
}

void BatchActions::edit_keywords() {
    const QStringList paths = selected_paths();
    // Checked before the dialog opens, so the user is not asked about a batch that start() would
    // refuse.
    if (paths.isEmpty() || running_) return;
    const std::shared_ptr<const library::Library> catalogue =
        services_.catalogue ? services_.catalogue() : nullptr;
    QStringList suggestions;
    try {
        // A failing suggestion query does not stop the action: the dialog opens with an empty
        // suggestion list.
        if (catalogue) suggestions = catalogue->keyword_suggestions(QString(), SUGGESTIONS);
    } catch (const std::exception&) {
        // Typed without completion.
    }
    std::optional<BatchRequest> request =
        services_.ask_keywords(grid_->window(), paths.size(), suggestions);
    if (!request) return;
    request->paths = paths;
    request->to_sidecar = services_.tags_to_sidecar && services_.tags_to_sidecar();
    start(*request);
}

void BatchActions::trash() {
    const QStringList paths = selected_paths();
    if (paths.isEmpty() || running_) return;
    if (!services_.confirm(grid_->window(), trash_question(paths.size()))) return;
    start({BatchKind::Trash, paths, {}});
}

void BatchActions::copy_to_folder() {
    transfer_to_folder(BatchKind::Copy);
}

void BatchActions::move_to_folder() {
    transfer_to_folder(BatchKind::Move);
}

void BatchActions::transfer_to_folder(BatchKind kind) {
    const QStringList paths = selected_paths();
    if (paths.isEmpty() || running_) return;
    const QString title =
        kind == BatchKind::Copy
            ? QStringLiteral("Copiar %1 para a pasta").arg(BatchBar::count_text(paths.size()))
            : QStringLiteral("Mover %1 para a pasta").arg(BatchBar::count_text(paths.size()));
    // Begins where the first photo is: the folders of a collection usually lie side by side.
    const QString folder =
        services_.choose_folder(grid_->window(), title, QFileInfo(paths.first()).absolutePath());
    // An empty folder means the picker was cancelled.
    if (folder.isEmpty()) return;
    start({kind, paths, folder});
}

// Refuses a batch while another is running, when there are no paths, before the catalogue is open,
// or for trash, copy and move while a scan runs. The last two refusals post a status message.
// Returns true once the task has been handed to the pool.
bool BatchActions::start(const BatchRequest& request) {
    if (running_ || request.paths.isEmpty()) return false;
    const std::shared_ptr<const library::Library> catalogue =
        services_.catalogue ? services_.catalogue() : nullptr;
    if (!catalogue) {
        emit statusChanged(QStringLiteral("A biblioteca ainda não está aberta."));
        return false;
    }
    const bool touches_files = request.kind == BatchKind::Trash ||
                               request.kind == BatchKind::Copy || request.kind == BatchKind::Move;
    if (touches_files && services_.scanning && services_.scanning()) {
        emit statusChanged(
            QStringLiteral("Aguarde o fim da varredura para mover, copiar ou mandar fotos para a "
                           "lixeira."));
        return false;
    }
    // Set before the task starts, so every entry point rejects a second batch until ended() or
    // failed() clears it.
    running_ = true;
    request_ = request;
    // The flag is reset here because it stays raised after a cancelled batch.
    cancel_->store(false);
    bar_->set_running(true);
    emit statusChanged(running_text(request.kind));
    // Local copies captured by value by the task lambda, so the worker does not read services_
    // while it runs.
    const library::CancelFlag flag = cancel_;
    const platform::TrashMover mover = services_.mover;
    const TagWriter write_tags = services_.write_tags;
    // Started at once, on a thread beyond the pool's two when both are busy (a scan, a page).
    services_.pool->reserveThread();
    // startOnReservedThread uses up the reservation made on the line before; the task's return
    // value travels to signals_ as a QVariant.
    services_.pool->startOnReservedThread(new Task(
        [this, catalogue, request, flag, mover, write_tags] {
            return QVariant::fromValue(run_batch(
                request, *catalogue, flag,
                [this](qint64 handled, qint64 total) { emit progressed(handled, total); }, mover,
                write_tags));
        },
        signals_));
    return true;
}

// Only raises the flag shared with the running task; running_ stays true until ended() or failed()
// arrives.
void BatchActions::cancel() {
    cancel_->store(true);
}

// request_ still holds the finished batch's request, whose folder goes into the summary and the
// report.
void BatchActions::ended(const QVariant& value) {
    running_ = false;
    bar_->set_running(false);
    const BatchOutcome outcome = value.value<BatchOutcome>();
    emit statusChanged(batch_summary(outcome, request_.folder));
    // The report window opens only when at least one photo failed.
    if (!outcome.failed.isEmpty()) services_.report(grid_->window(), outcome, request_.folder);
    if (outcome.catalogue_changed) emit catalogueChanged();
    emit finished(outcome);
}

void BatchActions::failed(const QString& message) {
    running_ = false;
    bar_->set_running(false);
    emit statusChanged(QStringLiteral("Não foi possível concluir a ação: ") + message);
    // catalogueChanged is emitted even though there is no outcome, so listeners reload after a
    // batch that stopped partway.
    emit catalogueChanged();
}

// Adds nothing with no selection. The disabled count title appears only for more than one photo.
// While a batch runs, the entries are shown disabled rather than left out.
void BatchActions::fill_menu(QMenu* menu) {
    const QList<library::CatalogueRow> rows = grid_->selected_rows();
    if (rows.isEmpty()) return;
    menu->addSeparator();
    if (rows.size() > 1) {
        QAction* title = menu->addAction(BatchBar::count_text(rows.size()));
        title->setEnabled(false);
    }
    const bool enabled = !running_;
    // An empty icon name gives an action without an icon; each action is connected to the slot the
    // batch bar would trigger.
    const auto add = [&](const QString& icon, const QString& text, void (BatchActions::*slot)()) {
        QAction* action =
            icon.isEmpty() ? menu->addAction(text) : menu->addAction(theme::icon(icon), text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
    };
    // The label uses the same all_favorite test as favorite(), so it names the action a click will
    // take.
    add({},
        PagingBar::all_favorite(rows) ? QStringLiteral("Desfavoritar")
                                      : QStringLiteral("Favoritar"),
        &BatchActions::favorite);
    QMenu* ratings = menu->addMenu(QStringLiteral("Classificação"));
    // The whole rating submenu is disabled while a batch runs; its entries call rate() with their
    // rating.
    ratings->setEnabled(enabled);
    BatchBar::fill_rating_menu(ratings, [this](int rating) { rate(rating); });
    add(QStringLiteral("edit"), QStringLiteral("Palavras-chave…"), &BatchActions::edit_keywords);
    add(QStringLiteral("copy"), QStringLiteral("Copiar para a pasta…"),
        &BatchActions::copy_to_folder);
    add(QStringLiteral("folder"), QStringLiteral("Mover para a pasta…"),
        &BatchActions::move_to_folder);
    add(QStringLiteral("trash"), QStringLiteral("Mandar para a lixeira…"), &BatchActions::trash);
}

}  // namespace orvane::gallery
