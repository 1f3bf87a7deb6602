/*
 * Drives the banner that lists look-alikes of one photo. show_for and every threshold move go
 * through refresh. refresh numbers each look-up, cancels the one before it, and runs similar_to
 * and rows_of on the pool. arrived accepts only the answer that carries the current number while
 * the view is active; it writes the banner text and passes the rows on through rowsArrived. leave
 * bumps the number and cancels, so late answers fail the same check.
 */
#include "gallery/similar_view.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gallery/paging_bar.h"
#include "gallery/similarity_threshold.h"
#include "gallery/task.h"
#include "library/library.h"
#include "theme/icons.h"

namespace orvane::gallery {

namespace {

// What a look-up sends back through the QVariant; number ties it to the refresh that started it.
struct SimilarAnswer {
    int number = 0;
    QList<library::CatalogueRow> rows;
    qsizetype found = 0;  // look-alikes within the threshold, shown or not
    // True only when the first row is the photo itself.
    bool catalogued = false;
};

}  // namespace

}  // namespace orvane::gallery

// Lets SimilarAnswer travel inside the QVariant that start_task carries to arrived.
Q_DECLARE_METATYPE(orvane::gallery::SimilarAnswer)

namespace orvane::gallery {

SimilarView::SimilarView(QThreadPool* pool, QWidget* parent)
    : QFrame(parent), pool_(pool), signals_(new Signals(this)) {
    setObjectName(QStringLiteral("similarBanner"));
    // The text and the way back on the first line, the threshold under the text.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 6, 6, 6);
    grid->setVerticalSpacing(2);
    text = new QLabel(this);
    text->setWordWrap(true);
    grid->addWidget(text, 0, 0);
    threshold = new SimilarityThreshold(this);
    grid->addWidget(threshold, 1, 0, Qt::AlignLeft);
    back_button = new QPushButton(theme::icon(QStringLiteral("grid")),
                                  QStringLiteral("Voltar à galeria"), this);
    back_button->setToolTip(QStringLiteral("Mostrar de novo todas as fotos dos filtros"));
    grid->addWidget(back_button, 0, 1, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    setVisible(false);
    connect(back_button, &QPushButton::clicked, this, &SimilarView::backRequested);
    // A threshold move reruns the look-up on the catalogue seen last; after leave, refresh returns
    // at once because active_ is false.
    connect(threshold, &SimilarityThreshold::changed, this, [this] { refresh(catalogue_); });
    connect(signals_, &Signals::result, this, &SimilarView::arrived);
    // Errors are passed on only while the view is active.
    connect(signals_, &Signals::error, this, [this](const QString& message) {
        if (active_) emit failed(message);
    });
}

void SimilarView::show_for(std::shared_ptr<const library::Library> catalogue, const QString& path) {
    path_ = path;
    active_ = true;
    text->setText(
        QStringLiteral("Procurando fotos parecidas com “%1”…").arg(QFileInfo(path).fileName()));
    setVisible(true);
    refresh(std::move(catalogue));
}

void SimilarView::refresh(std::shared_ptr<const library::Library> catalogue) {
    // When the view is inactive or there is no catalogue, nothing is started and the earlier state
    // stays.
    if (!active_ || !catalogue) return;
    catalogue_ = catalogue;
    // The first look-up gets 1 and a threshold move gets 2; if answer 1 arrives after that, it
    // fails the number check in arrived.
    const int number = ++number_;
    const QString path = path_;
    // Stored now so that arrived's text names the threshold of this look-up, even if the slider
    // has moved since.
    distance_ = threshold->value();
    const int distance = distance_;
    // The look-up before this one is no longer wanted: it stops where it is.
    cancel_->store(true);
    cancel_ = library::make_cancel_flag();
    const library::CancelFlag cancel = cancel_;
    start_task(
        pool_,
        [catalogue, path, distance, number, cancel] {
            const std::vector<library::SimilarPhoto> near =
                catalogue->similar_to(path, distance, cancel);
            // A cancelled look-up returns only its number, which arrived will not match.
            if (library::is_cancelled(cancel)) {
                SimilarAnswer dropped;  // its number is no longer the view's
                dropped.number = number;
                return QVariant::fromValue(dropped);
            }
            // The photo's own path goes first, then look-alikes until PAGE_SIZE paths in all, so
            // at most PAGE_SIZE − 1 look-alikes are shown.
            QStringList paths{path};
            for (const library::SimilarPhoto& photo : near) {
                if (paths.size() >= PAGE_SIZE) break;
                paths << photo.path;
            }
            // found counts every look-alike within the threshold, including those cut off by the
            // page.
            SimilarAnswer answer{number, catalogue->rows_of(paths), qsizetype(near.size())};
            // The photo counts as catalogued only if the first row's path equals the canonical
            // form of the requested path.
            answer.catalogued = !answer.rows.isEmpty() &&
                                answer.rows.first().value(QStringLiteral("path")).toString() ==
                                    library::canonical(path);
            return QVariant::fromValue(answer);
        },
        signals_);
}

void SimilarView::leave() {
    active_ = false;
    ++number_;
    cancel_->store(true);
    catalogue_.reset();
    setVisible(false);
}

void SimilarView::arrived(const QVariant& value) {
    const SimilarAnswer answer = value.value<SimilarAnswer>();
    if (!active_ || answer.number != number_) return;
    const QString name = QFileInfo(path_).fileName();
    // The photo's own row is not counted: with 150 found and 100 rows including the photo, shown
    // is 99, giving "as 99 mais parecidas de 150".
    const qsizetype shown = answer.rows.size() - (answer.catalogued ? 1 : 0);
    if (!answer.catalogued)
        text->setText(QStringLiteral("“%1” não está na biblioteca: adicione a pasta dela às fontes "
                                     "para procurar fotos parecidas.")
                          .arg(name));
    else if (answer.found == 0)
        text->setText(QStringLiteral("Nenhuma foto parecida com “%1” na biblioteca (até %2 bits "
                                     "de diferença, ou a foto ainda não foi analisada).")
                          .arg(name)
                          .arg(distance_));
    else if (shown < answer.found)
        text->setText(QStringLiteral("Fotos parecidas com “%1”: as %2 mais parecidas de %3, da "
                                     "mais parecida à menos.")
                          .arg(name)
                          .arg(shown)
                          .arg(answer.found));
    else
        text->setText(QStringLiteral("Fotos parecidas com “%1”: %2, da mais parecida à menos.")
                          .arg(name)
                          .arg(answer.found));
    // The rows go out in every case, even when the photo itself is not catalogued.
    emit rowsArrived(answer.rows);
}

}  // namespace orvane::gallery
