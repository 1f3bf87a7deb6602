/*
 * Reviews groups of similar photos a slice at a time and sends the unticked ones to the trash. The
 * constructor builds the layout and calls load_more, which hands the next groups' paths to a pool
 * task running facts_of. add_groups turns the answer into one frame of cards per group, each card
 * with a "Manter" box preset from keeper_of. On every toggle, update_buttons recounts through
 * photos_to_trash. trash_others asks for confirmation, then moves the files and has the catalogue
 * forget them on the pool; trashed removes the moved cards. The loading and trashing flags disable
 * the buttons while a task runs, and settled is emitted after each answer.
 */
#include "gallery/similar_review.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "gallery/format_bytes.h"
#include "gallery/photo_facts.h"
#include "gallery/task.h"
#include "gallery/trash_question.h"
#include "library/library.h"
#include "theme/icons.h"

namespace orvane::gallery {

namespace {

// A batch's answer: what went to the trash and what stayed, and the rows forgotten.
struct TrashJob {
    platform::TrashOutcome outcome;
    // The number of rows the catalogue forgot. Above zero, it triggers catalogue_changed.
    qint64 forgotten = 0;
    QString forget_error;  // the files went, but the catalogue could not forget them
};

// Each card is 196 pixels wide. Text lines are elided to CARD_WIDTH - 16 = 180, the same width as
// the picture.
constexpr int CARD_WIDTH = 196;
constexpr QSize PICTURE{180, 135};

// The kept card's border follows its mark.
void mark_kept(QWidget* frame, bool kept) {
    // A dynamic property does not restyle a widget by itself. Unpolish and polish make the style
    // sheet's selectors read the new kept value.
    frame->setProperty("kept", kept);
    frame->style()->unpolish(frame);
    frame->style()->polish(frame);
}

QString dimensions_text(const QSize& size) {
    // isEmpty holds for the default invalid size (-1 × -1) as well as for zero sizes, so an
    // unreadable header reads as unknown.
    return size.isEmpty() ? QStringLiteral("dimensões desconhecidas")
                          : QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

}  // namespace

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::TrashJob)

namespace orvane::gallery {

SimilarReview::SimilarReview(const library::SimilarResult& result, int distance,
                             ReviewServices services, QObject* carrier_owner, QWidget* parent)
    : QDialog(parent),
      result_(result),
      services_(std::move(services)),
      facts_signals_(new Signals(carrier_owner)),
      trash_signals_(new Signals(carrier_owner)) {
    // Without a supplied confirmation, confirm_trash asks the question.
    if (!services_.confirm) services_.confirm = confirm_trash;
    setObjectName(QStringLiteral("similarReview"));
    setWindowTitle(QStringLiteral("Fotos parecidas — revisão"));
    resize(1000, 700);
    setMinimumSize(560, 420);
    auto* layout = new QVBoxLayout(this);
    heading = new QLabel(summary(result_, distance), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* rule =
        new QLabel(KEEP_RULE_TEXT + QStringLiteral(" Marque ou desmarque para mudar."), this);
    rule->setObjectName(QStringLiteral("muted"));
    rule->setWordWrap(true);
    layout->addWidget(rule);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("similarGroups"));
    groups_layout_ = new QVBoxLayout(body);
    // The stretch stays last, and add_groups inserts each new group just before it.
    groups_layout_->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    status = new QLabel(this);
    status->setWordWrap(true);
    layout->addWidget(status);
    auto* buttons = new QHBoxLayout;
    more_button = new QPushButton(QStringLiteral("Carregar mais grupos"), this);
    trash_button = new QPushButton(theme::icon(QStringLiteral("trash")),
                                   QStringLiteral("Mandar as outras para a lixeira"), this);
    buttons->addWidget(more_button);
    buttons->addStretch(1);
    buttons->addWidget(trash_button);
    layout->addLayout(buttons);

    connect(more_button, &QPushButton::clicked, this, &SimilarReview::load_more);
    connect(trash_button, &QPushButton::clicked, this, &SimilarReview::trash_others);
    connect(facts_signals_, &Signals::result, this, &SimilarReview::add_groups);
    connect(facts_signals_, &Signals::error, this, &SimilarReview::failed);
    connect(trash_signals_, &Signals::result, this, &SimilarReview::trashed);
    connect(trash_signals_, &Signals::error, this, &SimilarReview::failed);
    // The first slice is requested as soon as the dialog is built.
    load_more();
}

QString SimilarReview::summary(const library::SimilarResult& result, int distance) {
    QString text = result.cancelled ? QStringLiteral("Análise interrompida: ")
                                    : QStringLiteral("Análise concluída: ");
    text += group_thousands(qint64(result.groups.size())) +
            QStringLiteral(" grupos de fotos parecidas entre ") + group_thousands(result.compared) +
            QStringLiteral(" fotos comparadas (até %1 bits de diferença).").arg(distance);
    return text + QStringLiteral(
                      "\nNenhum arquivo é excluído: as fotos desmarcadas vão para a "
                      "lixeira do sistema só depois da sua confirmação.");
}

void SimilarReview::load_more() {
    // A load already running, a missing catalogue or no groups left all just refresh the buttons.
    if (loading || !services_.catalogue || next_ >= int(result_.groups.size())) {
        update_buttons();
        return;
    }
    loading = true;
    // The slice is capped at the end of the list: with next_ at 20 and 23 groups, end is 23
    // whatever REVIEW_SLICE is.
    const int end = std::min<int>(next_ + REVIEW_SLICE, int(result_.groups.size()));
    QList<QStringList> groups;
    for (int g = next_; g < end; ++g) groups << result_.groups[g].paths;
    // next_ advances when a slice is requested, not when it arrives, so those groups are not
    // requested again.
    next_ = end;
    status->setText(QStringLiteral("Lendo as fotos dos grupos…"));
    update_buttons();
    // The services are copied into locals, so the worker lambda captures values and reads no
    // member of the dialog.
    const std::shared_ptr<const library::Library> catalogue = services_.catalogue;
    const ThumbnailCache cache = services_.cache;
    const ThumbnailMaker maker = services_.maker;
    start_task(
        services_.pool,
        [catalogue, groups, cache, maker] {
            return QVariant::fromValue(facts_of(*catalogue, groups, cache, maker));
        },
        facts_signals_);
}

void SimilarReview::add_groups(const QVariant& value) {
    loading = false;
    const auto groups = value.value<QList<QList<PhotoFacts>>>();
    for (const QList<PhotoFacts>& facts : groups) {
        if (facts.size() < 2) continue;  // the others left the catalogue since the search
        // keeper_of gives the index of the card to preset as kept.
        const int keeper = keeper_of(facts);
        auto* box = new QFrame(groups_layout_->parentWidget());
        box->setObjectName(QStringLiteral("similarGroup"));
        auto* column = new QVBoxLayout(box);
        auto* title = new QLabel(
            QStringLiteral("Grupo %1 · %2 fotos").arg(shown.size() + 1).arg(facts.size()), box);
        title->setObjectName(QStringLiteral("galleryEyebrow"));
        titles_ << title;
        column->addWidget(title);
        auto* row = new QHBoxLayout;
        QList<Card> cards;
        for (int i = 0; i < facts.size(); ++i) {
            Card card{facts[i], nullptr, nullptr};
            // card_of stores the card's checkbox in card.keep through its reference parameter.
            card.frame = card_of(facts[i], i == keeper, card.keep);
            row->addWidget(card.frame);
            QWidget* frame = card.frame;
            // Each toggle restyles its own card and recounts the photos to trash.
            connect(card.keep, &QCheckBox::toggled, this, [this, frame](bool kept) {
                mark_kept(frame, kept);
                update_buttons();
            });
            cards << card;
        }
        row->addStretch(1);
        column->addLayout(row);
        groups_layout_->insertWidget(groups_layout_->count() - 1, box);
        shown << cards;
    }
    status->setText(
        QStringLiteral("%1 de %2 grupos mostrados.").arg(shown.size()).arg(result_.groups.size()));
    update_buttons();
    emit settled();
}

QWidget* SimilarReview::card_of(const PhotoFacts& facts, bool keep, QCheckBox*& check) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("similarCard"));
    frame->setFixedWidth(CARD_WIDTH);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(6, 6, 6, 6);
    auto* picture = new QLabel(frame);
    picture->setFixedSize(PICTURE);
    picture->setAlignment(Qt::AlignCenter);
    if (facts.thumbnail.isNull())
        picture->setText(QStringLiteral("sem miniatura"));
    else
        picture->setPixmap(QPixmap::fromImage(
            facts.thumbnail.scaled(PICTURE, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    column->addWidget(picture);
    const QFileInfo info(facts.path);
    const QFontMetrics metrics(frame->font());
    const auto line = [&](const QString& text, const QString& tip = {}) {
        // The visible text is elided in the middle. The tooltip keeps the full text unless another
        // tip is given.
        auto* label = new QLabel(metrics.elidedText(text, Qt::ElideMiddle, CARD_WIDTH - 16), frame);
        label->setToolTip(tip.isEmpty() ? text : tip);
        column->addWidget(label);
        return label;
    };
    line(info.fileName());
    line(format_bytes(double(facts.bytes)) + QStringLiteral(" · ") +
         dimensions_text(facts.dimensions));
    line(QStringLiteral("Data: ") + facts.date);
    line(facts.folder, facts.folder)->setObjectName(QStringLiteral("muted"));
    // A negative score, which comes from a picture smaller than 3 × 3, reads as unknown. Otherwise
    // the score is rounded to a whole number.
    line(facts.sharpness < 0 ? QStringLiteral("Nitidez: desconhecida")
                             : QStringLiteral("Nitidez: %1").arg(qRound64(facts.sharpness)));
    check = new QCheckBox(QStringLiteral("Manter"), frame);
    check->setChecked(keep);
    mark_kept(frame, keep);
    check->setAccessibleName(QStringLiteral("Manter ") + info.fileName());
    column->addWidget(check);
    return frame;
}

QStringList SimilarReview::photos_to_trash() const {
    QStringList paths;
    for (const QList<Card>& group : shown) {
        // In a group of three with one photo ticked, the other two are listed. With none ticked,
        // the group lists nothing.
        const bool kept = std::any_of(group.begin(), group.end(),
                                      [](const Card& c) { return c.keep->isChecked(); });
        if (!kept) continue;  // a group is never emptied whole
        for (const Card& card : group)
            if (!card.keep->isChecked()) paths << card.facts.path;
    }
    return paths;
}

void SimilarReview::update_buttons() {
    more_button->setVisible(next_ < int(result_.groups.size()));
    more_button->setEnabled(!loading && !trashing);
    const qsizetype count = photos_to_trash().size();
    // Trashing also needs the catalogue, because the worker asks it to forget the moved files.
    trash_button->setEnabled(!loading && !trashing && count > 0 && services_.catalogue);
    trash_button->setText(count > 0
                              ? QStringLiteral("Mandar as outras para a lixeira (%1)").arg(count)
                              : QStringLiteral("Mandar as outras para a lixeira"));
}

void SimilarReview::trash_others() {
    if (loading || trashing || !services_.catalogue) return;
    const QStringList paths = photos_to_trash();
    if (paths.isEmpty()) return;
    const QString question =
        paths.size() == 1
            ? QStringLiteral("Mandar 1 foto desmarcada para a lixeira?")
            : QStringLiteral("Mandar %1 fotos desmarcadas para a lixeira?").arg(paths.size());
    // A refusal leaves everything as it was.
    if (!services_.confirm(this, question)) return;
    trashing = true;
    status->setText(QStringLiteral("Mandando para a lixeira…"));
    update_buttons();
    const std::shared_ptr<const library::Library> catalogue = services_.catalogue;
    const platform::TrashMover mover = services_.mover;
    start_task(
        services_.pool,
        [catalogue, paths, mover] {
            TrashJob job;
            // Only files that actually moved are forgotten. An exception from forget is kept as
            // text, so the moves are still reported instead of the whole task failing.
            job.outcome = platform::move_all_to_trash(paths, mover);
            try {
                job.forgotten = catalogue->forget(job.outcome.moved);
            } catch (const std::exception& failure) {
                job.forget_error = QString::fromUtf8(failure.what());
            }
            return QVariant::fromValue(job);
        },
        trash_signals_);
}

void SimilarReview::trashed(const QVariant& value) {
    trashing = false;
    const TrashJob job = value.value<TrashJob>();
    for (QList<Card>& group : shown) {
        // Walking backwards keeps removeAt from shifting indexes that are not yet visited.
        for (qsizetype i = group.size() - 1; i >= 0; --i) {
            if (!job.outcome.moved.contains(group[i].facts.path)) continue;
            // Deleting the frame also deletes its checkbox, which is a child of the frame, and
            // takes the card out of its row.
            delete group[i].frame;
            group.removeAt(i);
        }
    }
    // Group numbers stay as they were, and only the photo counts change. A group can be left with
    // a single card, or with none.
    for (qsizetype g = 0; g < shown.size(); ++g)
        titles_[g]->setText(QStringLiteral("Grupo %1 · %2 fotos").arg(g + 1).arg(shown[g].size()));
    QString text =
        job.outcome.moved.size() == 1
            ? QStringLiteral("1 foto enviada para a lixeira.")
            : QStringLiteral("%1 fotos enviadas para a lixeira.").arg(job.outcome.moved.size());
    if (!job.outcome.failed.isEmpty()) {
        text += QStringLiteral(" %1 não puderam ir e continuam no lugar:")
                    .arg(job.outcome.failed.size());
        for (const platform::TrashFailure& failure : job.outcome.failed)
            text += QStringLiteral("\n• ") + QFileInfo(failure.path).fileName() +
                    QStringLiteral(" — ") + failure.reason;
    }
    if (!job.forget_error.isEmpty())
        text += QStringLiteral("\nA biblioteca será atualizada na próxima análise: ") +
                job.forget_error;
    status->setText(text);
    update_buttons();
    // catalogue_changed is called only when forget actually removed rows.
    if (job.forgotten > 0 && services_.catalogue_changed) services_.catalogue_changed();
    emit settled();
}

// Both tasks report failure here, so both busy flags are cleared before the buttons are refreshed.
void SimilarReview::failed(const QString& message) {
    loading = false;
    trashing = false;
    status->setText(QStringLiteral("Não foi possível concluir: ") + message);
    update_buttons();
    emit settled();
}

}  // namespace orvane::gallery
