/*
 * Builds the "find similar photos" bar and runs at most one catalogue-wide search at a time. start
 * checks the hooks and the chosen scope, marks the bar as running, and hands similar_groups to the
 * pool together with the shared cancel flag. The worker's progress comes back through the queued
 * progressed signal. The result or the error comes back through signals_ into finished or failed;
 * both clear running and call hooks_.end. finished then replaces any open review with a new one
 * built from the result, and hiding or closing the host window sets the cancel flag.
 */
#include "gallery/similar_search.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gallery/format_bytes.h"
#include "gallery/similarity_threshold.h"
#include "gallery/task.h"
#include "library/library.h"

// Lets a SimilarResult travel inside the QVariant that the task returns and finished unpacks.
Q_DECLARE_METATYPE(orvane::library::SimilarResult)

namespace orvane::gallery {

SimilarSearch::SimilarSearch(SimilarSearchHooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)), signals_(new Signals(this)) {
    setObjectName(QStringLiteral("similarSearch"));
    // The search and where it looks on one line, the threshold on the next.
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    lines->addLayout(row);
    find_button = new QPushButton(QStringLiteral("Encontrar fotos parecidas"), this);
    row->addWidget(find_button);
    scope = new QComboBox(this);
    scope->addItem(QStringLiteral("em toda a biblioteca"));
    scope->addItem(QStringLiteral("nos filtros atuais da galeria"));
    scope->setAccessibleName(QStringLiteral("Onde procurar fotos parecidas"));
    // Without a filter hook the scope box stays disabled, and start's index-1 branch also needs
    // the hook, so the search covers the whole catalogue.
    scope->setEnabled(static_cast<bool>(hooks_.current_filter));
    row->addWidget(scope);
    cancel_button = new QPushButton(QStringLiteral("Cancelar busca"), this);
    cancel_button->setEnabled(false);
    row->addWidget(cancel_button);
    progress = new QProgressBar(this);
    progress->setVisible(false);
    progress->setMaximumWidth(180);
    row->addWidget(progress);
    row->addStretch(1);
    threshold = new SimilarityThreshold(this);
    lines->addWidget(threshold, 0, Qt::AlignLeft);

    connect(find_button, &QPushButton::clicked, this, &SimilarSearch::start);
    connect(cancel_button, &QPushButton::clicked, this, &SimilarSearch::cancel);
    connect(signals_, &Signals::result, this, &SimilarSearch::finished);
    connect(signals_, &Signals::error, this, &SimilarSearch::failed);
    // Queued so that the bar and the status line are updated on this widget's thread, even though
    // progressed is emitted from the pool worker.
    connect(
        this, &SimilarSearch::progressed, this,
        [this](qint64 done, qint64 total) {
            // A progress report still waiting in the queue after finished or failed must not
            // overwrite their status text; running is false by then.
            if (!running) return;
            // The bar counts in thousandths: the parts of a large catalogue overflow an int.
            progress->setRange(0, 1000);
            // The product is computed in qint64 before the cut to int: 2500000 done of 10000000
            // gives 250, a quarter of the bar.
            progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
            if (hooks_.status)
                hooks_.status(QStringLiteral("Comparando impressões: ") + group_thousands(done) +
                              QLatin1Char('/') + group_thousands(total) +
                              QStringLiteral(" partes…"));
        },
        Qt::QueuedConnection);
    // Watches the top-level window so that eventFilter sees its Hide and Close events; this only
    // happens when a parent is given at construction.
    if (parent) parent->window()->installEventFilter(this);
}

int SimilarSearch::distance() const {
    return threshold->value();
}

void SimilarSearch::set_enabled(bool enabled) {
    // The host can disable the find button, but it cannot re-enable it while a search runs.
    find_button->setEnabled(enabled && !running);
}

void SimilarSearch::start() {
    if (running) return;
    // The services are fetched fresh for each search; a missing catalogue or pool makes the click
    // do nothing.
    const ReviewServices services = hooks_.services ? hooks_.services() : ReviewServices{};
    if (!services.catalogue || !services.pool) return;
    std::optional<library::QueryOptions> within;
    if (scope->currentIndex() == 1 && hooks_.current_filter) {
        library::QueryOptions options;
        QString problem;
        // A filter that cannot become a query stops here with its problem on the status line,
        // before begin claims the window's job slot.
        if (!hooks_.current_filter(options, problem)) {
            if (hooks_.status)
                hooks_.status(QStringLiteral("Os filtros da galeria não valem: ") + problem);
            return;
        }
        within = options;
    }
    if (hooks_.begin &&
        !hooks_.begin(QStringLiteral("Procurando fotos parecidas. Nenhum arquivo será alterado.")))
        return;
    // The scope and threshold are remembered now, because the user may change both controls while
    // the search runs and finished must report what was searched.
    searched_filter_ = within.has_value();
    running = true;
    // Rearms the same shared flag, which a previous cancel left set.
    cancel_flag->store(false);
    cancel_button->setEnabled(true);
    find_button->setEnabled(false);
    // A 0–0 range shows a busy bar until the first progress report sets real bounds.
    progress->setRange(0, 0);
    progress->setVisible(true);
    searched_distance_ = distance();
    // Copies are captured so the worker does not read the widget's members; `this` is captured
    // only to emit progressed.
    const std::shared_ptr<const library::Library> catalogue = services.catalogue;
    const library::CancelFlag flag = cancel_flag;
    const int bits = searched_distance_;
    start_task(
        services.pool,
        [this, catalogue, flag, bits, within] {
            return QVariant::fromValue(catalogue->similar_groups(
                bits, flag, [this](qint64 done, qint64 total) { emit progressed(done, total); },
                within));
        },
        signals_);
}

void SimilarSearch::cancel() {
    cancel_flag->store(true);
}

// Close always cancels; the event is passed on and never consumed.
bool SimilarSearch::eventFilter(QObject* watched, QEvent* event) {
    // Minimising is the system's hide, not the user's leaving.
    if ((event->type() == QEvent::Hide && !event->spontaneous()) || event->type() == QEvent::Close)
        cancel();
    return QWidget::eventFilter(watched, event);
}

void SimilarSearch::finished(const QVariant& value) {
    running = false;
    cancel_button->setEnabled(false);
    progress->setVisible(false);
    if (hooks_.end) hooks_.end();
    const auto result = value.value<library::SimilarResult>();
    if (hooks_.status)
        hooks_.status((result.cancelled ? QStringLiteral("Busca interrompida")
                                        : QStringLiteral("Busca concluída")) +
                      (searched_filter_ ? QStringLiteral(" nos filtros da galeria: ")
                                        : QStringLiteral(": ")) +
                      QStringLiteral("%1 grupos de fotos parecidas. Nenhuma foto foi alterada.")
                          .arg(result.groups.size()));
    // Only one review from this bar stays open: the previous one is closed and deleted later, and
    // the QPointer forgets it.
    if (review) {
        review->close();
        review->deleteLater();
    }
    // hooks_.services is set here, because start only queues a search after it returned a
    // catalogue.
    review = new SimilarReview(result, searched_distance_, hooks_.services(), this, window());
    review->show();
}

// The same teardown as finished, but no review opens and the error goes to the status line.
void SimilarSearch::failed(const QString& message) {
    running = false;
    cancel_button->setEnabled(false);
    progress->setVisible(false);
    if (hooks_.end) hooks_.end();
    if (hooks_.status) hooks_.status(QStringLiteral("Não foi possível concluir: ") + message);
}

}  // namespace orvane::gallery
