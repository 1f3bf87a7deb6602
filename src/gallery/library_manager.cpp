/*
 * Runs the gallery's housekeeping jobs (forgetting a source, clearing the thumbnail cache, the
 * duplicate search) and the storage figures on the gallery's pool through start_task, and shows
 * their answers. Each worker returns a JobResult in a QVariant: the jobs answer through signals_
 * to on_result or failed, the figures through stats_signals_, whose failure only sets the status.
 * The working flag allows one job at a time: begin_job sets it, on_result and failed clear it, and
 * a job that changed something calls refresh afterwards. request_id numbers each refresh so that
 * only the newest figures are shown, and kept_result_ keeps a job's outcome in the status line
 * after those figures arrive.
 */
#include "gallery/library_manager.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include "gallery/duplicates_window.h"
#include "gallery/format_bytes.h"
#include "gallery/gallery_model.h"
#include "gallery/library_figures.h"
#include "gallery/similar_search.h"
#include "gallery/task.h"
#include "library/library.h"
#include "theme/screen_fit.h"

namespace orvane::gallery {

namespace {

// A job's answer: ("stats", request, figures), ("removed", 0, rows), ("cache", failures,
// deleted files) or ("duplicates", 0, result).
struct JobResult {
    // Chooses the branch in on_result: "stats", "removed", "cache" or "duplicates".
    QString action;
    // The refresh number for "stats", which on_result compares with request_id; the count of
    // failed deletions for "cache"; 0 otherwise.
    qint64 identifier = 0;
    QVariant value;
};

// The shared frame of the sources list and the summary; each wraps it in its own selector.
const QString PANEL_STYLE = QStringLiteral(
    "background: #07111f; border: 1px solid #1e3352; "
    "border-radius: 8px;");

}  // namespace

}  // namespace orvane::gallery

// Both types travel inside a QVariant from the worker, so they must be registered metatypes.
Q_DECLARE_METATYPE(orvane::gallery::JobResult)
Q_DECLARE_METATYPE(orvane::library::DuplicateResult)

namespace orvane::gallery {

LibraryManager::LibraryManager(ManagerServices services, QWidget* parent)
    : QDialog(parent),
      services_(std::move(services)),
      signals_(new Signals(this)),
      stats_signals_(new Signals(this)) {
    setWindowTitle(QStringLiteral("Gestão da biblioteca e armazenamento"));
    theme::fit_to_screen(this, QSize(800, 650));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Biblioteca e armazenamento"), this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto* note = new QLabel(QStringLiteral("Remover uma fonte retira seus registros da biblioteca "
                                           "e preserva os arquivos originais."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    sources = new QListWidget(this);
    sources->setAccessibleName(QStringLiteral("Pastas e unidades da biblioteca"));
    sources->setMaximumHeight(130);
    sources->setStyleSheet(QStringLiteral("QListWidget { ") + PANEL_STYLE + QLatin1Char('}'));
    layout->addWidget(sources);
    auto* jobs = new QHBoxLayout;
    remove_button = new QPushButton(QStringLiteral("Remover fonte da biblioteca"), this);
    clear_button = new QPushButton(QStringLiteral("Limpar cache de miniaturas"), this);
    refresh_button = new QPushButton(QStringLiteral("Atualizar dados"), this);
    for (QPushButton* button : {remove_button, clear_button, refresh_button})
        jobs->addWidget(button);
    jobs->addStretch(1);
    layout->addLayout(jobs);
    auto* search = new QHBoxLayout;
    find_button = new QPushButton(QStringLiteral("Encontrar imagens duplicadas"), this);
    cancel_button = new QPushButton(QStringLiteral("Cancelar análise"), this);
    cancel_button->setEnabled(false);
    search->addWidget(find_button);
    search->addWidget(cancel_button);
    search->addStretch(1);
    layout->addLayout(search);
    // The similar-photo search shares the manager's one-job rule: its begin goes through
    // begin_job, and its end clears working and refreshes the buttons.
    SimilarSearchHooks hooks;
    hooks.begin = [this](const QString& text) { return begin_job(text); };
    hooks.end = [this] {
        working = false;
        update_enabled();
    };
    hooks.status = [this](const QString& text) { set_status(text); };
    hooks.current_filter = services_.current_filter;
    // Built anew on each call, so the review always gets the catalogue as it is at that moment;
    // when photos change it tells the window and reloads the figures.
    hooks.services = [this] {
        ReviewServices services;
        services.catalogue = services_.catalogue();
        services.pool = services_.pool;
        services.cache = services_.model->cache;
        services.maker = services_.model->maker;
        services.catalogue_changed = [this] {
            services_.catalogue_changed();
            refresh();
        };
        return services;
    };
    similar = new SimilarSearch(std::move(hooks), this);
    layout->addWidget(similar);
    summary = new QPlainTextEdit(this);
    summary->setReadOnly(true);
    summary->setAccessibleName(
        QStringLiteral("Resumo do armazenamento e estatísticas da biblioteca"));
    summary->setStyleSheet(QStringLiteral("QPlainTextEdit { ") + PANEL_STYLE +
                           QStringLiteral(" padding: 10px; }"));
    layout->addWidget(summary, 1);
    status = new QLabel(QStringLiteral("Calculando…"), this);
    status->setWordWrap(true);
    layout->addWidget(status);

    connect(remove_button, &QPushButton::clicked, this, &LibraryManager::remove_source);
    connect(clear_button, &QPushButton::clicked, this, &LibraryManager::clear_cache);
    // Clearing the kept result makes the status after this refresh show the plain message rather
    // than the text of an earlier job.
    connect(refresh_button, &QPushButton::clicked, this, [this] {
        kept_result_.clear();
        refresh();
    });
    connect(find_button, &QPushButton::clicked, this, &LibraryManager::find_duplicates);
    // The worker reads a copy of this flag and stops comparing when it sees true.
    connect(cancel_button, &QPushButton::clicked, this, [this] { duplicate_cancel->store(true); });
    connect(signals_, &Signals::result, this, &LibraryManager::on_result);
    connect(signals_, &Signals::error, this, &LibraryManager::failed);
    // The figures share on_result with the jobs, but their failure only sets the status: a refresh
    // is not a job, so working and the buttons stay as they are.
    connect(stats_signals_, &Signals::result, this, &LibraryManager::on_result);
    connect(stats_signals_, &Signals::error, this, [this](const QString& message) {
        if (services_.closing()) return;
        set_status(QStringLiteral("Não foi possível atualizar os dados: ") + message);
    });
    // Emitted from the worker thread; the queued connection runs the handler on the dialog's
    // thread. Progress that arrives after the job ended, or while the window closes, is dropped.
    connect(
        this, &LibraryManager::duplicateProgress, this,
        [this](qint64 done, qint64 total) {
            if (!working || services_.closing()) return;
            set_status(QStringLiteral("Comparando conteúdo: ") + group_thousands(done) +
                       QLatin1Char('/') + group_thousands(total) +
                       QStringLiteral(" arquivos candidatos…"));
        },
        Qt::QueuedConnection);
}

void LibraryManager::keep_result(const QString& text) {
    kept_result_ = text;
    set_status(text);
}

void LibraryManager::set_status(const QString& text) {
    status->setText(text);
    emit statusChanged(text);
}

// Refreshing stays available during a scan and is blocked only while a job runs; removing also
// needs at least one source in the list.
void LibraryManager::update_enabled() {
    const bool enabled = !services_.busy() && !working;
    services_.set_sources_enabled(enabled);
    remove_button->setEnabled(enabled && sources->count() > 0);
    clear_button->setEnabled(enabled);
    find_button->setEnabled(enabled);
    similar->set_enabled(enabled);
    refresh_button->setEnabled(!working);
}

// Returns while a job runs: that job's answer calls refresh itself when it ends.
void LibraryManager::refresh() {
    if (working || services_.closing()) return;
    sources->clear();
    const std::shared_ptr<const library::Library> catalogue = services_.catalogue();
    // Counted even when the catalogue is missing, so that figures still on their way from an
    // earlier call are dropped. Example: two quick refreshes take numbers 1 and 2, and on_result
    // ignores the answer that carries 1.
    const int number = ++request_id;
    if (!catalogue) {
        update_enabled();
        set_status(
            QStringLiteral("Não foi possível atualizar os dados: a biblioteca não "
                           "pôde ser aberta."));
        return;
    }
    // A failing list of roots is reported, but the figures are still gathered.
    try {
        sources->addItems(catalogue->roots());
    } catch (const std::exception& failure) {
        set_status(QStringLiteral("Não foi possível atualizar os dados: ") +
                   QString::fromUtf8(failure.what()));
    }
    update_enabled();
    const ThumbnailCache cache = services_.model->cache;
    // The worker holds its own shared pointer to the catalogue and a copy of the cache, so it
    // needs nothing from the dialog while it runs.
    start_task(
        services_.pool,
        [catalogue, cache, number] {
            return QVariant::fromValue(
                JobResult{QStringLiteral("stats"), number,
                          QVariant::fromValue(collect_figures(*catalogue, cache))});
        },
        stats_signals_);
}

// Clears the kept result so that an earlier job's text is not attached to this one's figures.
bool LibraryManager::begin_job(const QString& text) {
    if (services_.busy() || working || services_.closing() || !services_.catalogue()) return false;
    working = true;
    kept_result_.clear();
    update_enabled();
    set_status(text);
    return true;
}

void LibraryManager::remove_source() {
    QListWidgetItem* item = sources->currentItem();
    if (!item) return;
    // The root is read from the selected row before the job starts; the worker's answer is the
    // number of rows removed.
    if (!begin_job(QStringLiteral("Removendo registros da fonte…"))) return;
    const std::shared_ptr<const library::Library> catalogue = services_.catalogue();
    const QString root = item->text();
    start_task(
        services_.pool,
        [catalogue, root] {
            return QVariant::fromValue(
                JobResult{QStringLiteral("removed"), 0, catalogue->remove_root(root)});
        },
        signals_);
}

// The model is suspended and the queued thumbnail tasks dropped first; QThreadPool::clear does not
// stop tasks already running, so the worker waits for those before deleting files. on_result or
// failed lifts the suspension.
void LibraryManager::clear_cache() {
    if (!begin_job(QStringLiteral("Limpando miniaturas geradas. As imagens originais serão "
                                  "preservadas…")))
        return;
    GalleryModel* model = services_.model;
    model->suspended = true;
    model->pool->clear();
    QThreadPool* thumbnails = model->pool;
    const ThumbnailCache cache = model->cache;
    start_task(
        services_.pool,
        [thumbnails, cache] {
            // No thumbnail is written while the files go.
            thumbnails->waitForDone();
            const ThumbnailCache::Cleared cleared = cache.clear();
            return QVariant::fromValue(
                JobResult{QStringLiteral("cache"), cleared.failed, cleared.deleted});
        },
        signals_);
}

void LibraryManager::find_duplicates() {
    // The same checks as begin_job run before the flag is reset, so a click that cannot start a
    // job never clears a cancel meant for a running one.
    if (services_.busy() || working || services_.closing() || !services_.catalogue()) return;
    duplicate_cancel->store(false);
    begin_job(QStringLiteral("Comparando imagens de mesmo tamanho. Nenhum arquivo será excluído."));
    cancel_button->setEnabled(true);
    const std::shared_ptr<const library::Library> catalogue = services_.catalogue();
    const library::CancelFlag cancel = duplicate_cancel;
    start_task(
        services_.pool,
        [this, catalogue, cancel] {
            const library::DuplicateResult result = catalogue->find_duplicates(
                cancel, [this](qint64 done, qint64 total) { emit duplicateProgress(done, total); });
            return QVariant::fromValue(
                JobResult{QStringLiteral("duplicates"), 0, QVariant::fromValue(result)});
        },
        signals_);
}

// Every answer from either Signals object arrives here; only the three job answers end the job.
void LibraryManager::on_result(const QVariant& value) {
    if (services_.closing()) return;
    const JobResult job = value.value<JobResult>();
    if (job.action == QStringLiteral("stats")) {
        // An answer to an older refresh is ignored; the newer one will follow.
        if (job.identifier != request_id) return;
        summary->setPlainText(summary_text(job.value.value<LibraryFigures>()));
        // The result of the job that asked for these figures stays readable.
        set_status(kept_result_.isEmpty()
                       ? QStringLiteral("Dados atualizados. A lista mostra até 12 formatos e "
                                        "12 pastas.")
                       : kept_result_ + QStringLiteral(" Dados atualizados."));
        return;
    }
    // Any answer other than figures ends the running job, whichever it was.
    working = false;
    cancel_button->setEnabled(false);
    if (job.action == QStringLiteral("duplicates")) {
        show_duplicates(job.value);
        // The duplicate search changes nothing in the catalogue, so it enables the buttons here
        // instead of refreshing.
        update_enabled();
    } else if (job.action == QStringLiteral("cache")) {
        // Cached icons are forgotten and the rows set again, so that the grid asks for fresh
        // thumbnails. Example: 120 files deleted and 2 failures read "120 miniaturas removidas · 2
        // falhas…".
        GalleryModel* model = services_.model;
        model->icons.clear();
        model->suspended = false;
        model->replace(model->rows);
        keep_result(QStringLiteral("%1 miniaturas removidas · %2 falhas. As prévias serão "
                                   "recriadas ao navegar.")
                        .arg(job.value.toLongLong())
                        .arg(job.identifier));
        refresh();
    } else if (job.action == QStringLiteral("removed")) {
        keep_result(QStringLiteral("Fonte removida: %1 registros retirados; arquivos "
                                   "originais preservados.")
                        .arg(job.value.toLongLong()));
        // The window learns of the change before the manager reloads its own list and figures.
        services_.sources_changed();
        refresh();
    }
}

// Also lifts the model's suspension, which clear_cache sets and would otherwise keep if that job
// failed.
void LibraryManager::failed(const QString& message) {
    working = false;
    cancel_button->setEnabled(false);
    services_.model->suspended = false;
    update_enabled();
    set_status(QStringLiteral("Não foi possível concluir: ") + message);
}

void LibraryManager::show_duplicates(const QVariant& value) {
    const library::DuplicateResult result = value.value<library::DuplicateResult>();
    // Only one result window is kept: the earlier one is closed and deleted later, and the
    // QPointer turns null once it is gone.
    if (duplicates_dialog) {
        duplicates_dialog->close();
        duplicates_dialog->deleteLater();
    }
    duplicates_dialog = new DuplicatesWindow(result, services_.reveal_in_folder, this);
    duplicates_dialog->show();
    set_status(QStringLiteral("%1 grupos de duplicatas encontrados. Nenhuma imagem foi "
                              "excluída.")
                   .arg(result.groups.size()));
}

void LibraryManager::hideEvent(QHideEvent* event) {
    // Esc, the close button, closing the gallery: whatever hides the manager ends its search.
    // A minimised window is hidden by the system and keeps searching.
    if (!event->spontaneous()) duplicate_cancel->store(true);
    // A reopened manager starts with the plain status, not the last job's result.
    kept_result_.clear();
    QDialog::hideEvent(event);
}

// The dialog is only hidden and the close ignored, so the same object stays alive for the next
// opening; the search is cancelled before hide, whatever kind of hide event follows.
void LibraryManager::closeEvent(QCloseEvent* event) {
    duplicate_cancel->store(true);
    hide();
    event->ignore();
}

}  // namespace orvane::gallery
