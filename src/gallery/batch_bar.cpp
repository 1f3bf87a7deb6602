/*
 * The row under the grid: a count label and a clear link on the left, then the progress bar,
 * "Cancelar" and six action buttons on the right. Each click is re-emitted as a request signal for
 * the owner to act on. Two pieces of state drive what shows: the selected count from
 * show_selection and the running flag from set_running, both turned into enabled buttons and
 * visibility by update_enabled. On resize the bar switches to icon-only labels whenever it is
 * narrower than the width the full names need.
 */
#include "gallery/batch_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "gallery/paging_bar.h"
#include "theme/icons.h"

namespace orvane::gallery {

BatchBar::BatchBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("batchBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    count = new QLabel(this);
    QFont strong = count->font();
    strong.setWeight(QFont::DemiBold);
    count->setFont(strong);
    favorite = new QPushButton(QStringLiteral("Favoritar"), this);
    rate = new QPushButton(QStringLiteral("Classificação"), this);
    // Parented to the rate button, so the menu lives and dies with it; the button opens it instead
    // of emitting clicked, which is why rate has no connect below.
    auto* ratings = new QMenu(rate);
    ratings->setObjectName(QStringLiteral("ratingMenu"));
    fill_rating_menu(ratings, [this](int rating) { emit rateRequested(rating); });
    rate->setMenu(ratings);
    keywords = new QPushButton(theme::icon(QStringLiteral("edit")),
                               QStringLiteral("Palavras-chave…"), this);
    trash = new QPushButton(theme::icon(QStringLiteral("trash")), QStringLiteral("Lixeira"), this);
    trash->setToolTip(QStringLiteral("Mandar as fotos selecionadas para a lixeira do sistema"));
    copy = new QPushButton(theme::icon(QStringLiteral("copy")),
                           QStringLiteral("Copiar para a pasta…"), this);
    move = new QPushButton(theme::icon(QStringLiteral("folder")),
                           QStringLiteral("Mover para a pasta…"), this);
    clear = new QPushButton(QStringLiteral("Limpar seleção"), this);
    clear->setObjectName(QStringLiteral("link"));
    clear->setToolTip(QStringLiteral("Esc"));
    progress = new QProgressBar(this);
    progress->setTextVisible(true);
    // "%v de %m" shows value and maximum, e.g. "37 de 120".
    progress->setFormat(QStringLiteral("%v de %m"));
    progress->setMaximumWidth(260);
    cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    // Count and clear sit at the left; the stretch pushes progress, cancel and the actions to the
    // right edge.
    layout->addWidget(count);
    layout->addWidget(clear);
    layout->addStretch(1);
    layout->addWidget(progress);
    layout->addWidget(cancel);
    for (QPushButton* button : {favorite, rate, keywords, trash, copy, move})
        layout->addWidget(button);
    connect(favorite, &QPushButton::clicked, this, &BatchBar::favoriteRequested);
    connect(keywords, &QPushButton::clicked, this, &BatchBar::keywordsRequested);
    connect(trash, &QPushButton::clicked, this, &BatchBar::trashRequested);
    connect(copy, &QPushButton::clicked, this, &BatchBar::copyRequested);
    connect(move, &QPushButton::clicked, this, &BatchBar::moveRequested);
    connect(clear, &QPushButton::clicked, this, &BatchBar::clearRequested);
    connect(cancel, &QPushButton::clicked, this, &BatchBar::cancelRequested);
    // With selected_ still 0 this hides progress and cancel and disables every action.
    set_running(false);
    // As narrow as the actions' icons need: a narrow window shows those instead of the names.
    set_compact(true);
    // The minimum width is measured in compact form, so the bar can shrink to its icons; full
    // names are then restored and resizeEvent picks the mode from the actual width.
    setMinimumWidth(layout->minimumSize().width());
    set_compact(false);
}

void BatchBar::set_compact(bool value) {
    compact_ = value;
    // Rate has no icon, so compact mode shows a star rather than an empty button; each compact
    // button gets its name back as a tooltip.
    rate->setText(value ? QStringLiteral("★") : QStringLiteral("Classificação"));
    rate->setToolTip(value ? QStringLiteral("Classificação") : QString());
    keywords->setText(value ? QString() : QStringLiteral("Palavras-chave…"));
    keywords->setToolTip(value ? QStringLiteral("Palavras-chave…") : QString());
    trash->setText(value ? QString() : QStringLiteral("Lixeira"));
    copy->setText(value ? QString() : QStringLiteral("Copiar para a pasta…"));
    move->setText(value ? QString() : QStringLiteral("Mover para a pasta…"));
    copy->setToolTip(value ? QStringLiteral("Copiar para a pasta…") : QString());
    move->setToolTip(value ? QStringLiteral("Mover para a pasta…") : QString());
    // Clear is hidden in compact mode and whenever nothing is selected.
    clear->setVisible(!value && selected_ > 0);
}

// Switches to full names just long enough to read the layout's minimum width, then restores the
// previous mode, so calling it does not change what is shown.
int BatchBar::full_width() {
    const bool was = compact_;
    set_compact(false);
    const int width = layout()->minimumSize().width();
    set_compact(was);
    return width;
}

void BatchBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // E.g. names needing 900 pixels in a 700-pixel bar make it compact; widening past 900 restores
    // the names.
    const bool narrow = width() < full_width();
    if (narrow != compact_) set_compact(narrow);
}

QString BatchBar::count_text(qsizetype count) {
    if (count == 0) return QStringLiteral("Nenhuma foto selecionada");
    return count == 1 ? QStringLiteral("1 foto selecionada")
                      : QStringLiteral("%1 fotos selecionadas").arg(count);
}

QString BatchBar::rating_text(int rating) {
    if (rating < 0) return QStringLiteral("Rejeitada");
    if (rating == 0) return QStringLiteral("Sem classificação");
    // One star per point: 3 gives "★★★".
    return QString(rating, QChar(0x2605));
}

void BatchBar::fill_rating_menu(QMenu* menu, const std::function<void(int rating)>& rate) {
    // Five star entries, a separator, "Sem classificação", a separator, "Rejeitada"; keys Alt+1 to
    // Alt+5, Alt+0 and Alt+X.
    for (int rating : {1, 2, 3, 4, 5, 0, -1}) {
        if (rating == 0 || rating == -1) menu->addSeparator();
        QAction* action = menu->addAction(rating_text(rating));
        action->setShortcut(rating < 0 ? QKeySequence(QStringLiteral("Alt+X"))
                                       : QKeySequence(QStringLiteral("Alt+%1").arg(rating)));
        // The keys belong to the grid; the menu only names them.
        action->setShortcutContext(Qt::WidgetShortcut);
        // The lambda holds its own copy of `rate`, so it keeps working after the caller's function
        // is gone; the menu is the connection's context.
        QObject::connect(action, &QAction::triggered, menu, [rate, rating] { rate(rating); });
    }
}

void BatchBar::show_selection(const QList<library::CatalogueRow>& selected) {
    selected_ = selected.size();
    count->setText(count_text(selected_));
    // The label flips to "Desfavoritar" when PagingBar::all_favorite holds for the selection.
    favorite->setText(PagingBar::all_favorite(selected) ? QStringLiteral("Desfavoritar")
                                                        : QStringLiteral("Favoritar"));
    update_enabled();
}

void BatchBar::set_running(bool running) {
    running_ = running;
    progress->setVisible(running);
    cancel->setVisible(running);
    cancel->setEnabled(running);
    // A range of 0 to 0 shows a busy indicator until the first show_progress sets the real
    // maximum.
    if (running) progress->setRange(0, 0);
    update_enabled();
}

void BatchBar::show_progress(qint64 handled, qint64 total) {
    // The range is reset on every call, so the maximum follows the total the job reports.
    progress->setRange(0, static_cast<int>(total));
    progress->setValue(static_cast<int>(handled));
}

void BatchBar::update_enabled() {
    for (QPushButton* button : {favorite, rate, keywords, trash, copy, move})
        button->setEnabled(!running_ && selected_ > 0);
    clear->setVisible(!compact_ && selected_ > 0);
    // The "muted" name lets the style sheet dim the label when nothing is selected; unpolish and
    // polish make the style re-read the changed name.
    count->setObjectName(selected_ > 0 ? QString() : QStringLiteral("muted"));
    count->style()->unpolish(count);
    count->style()->polish(count);
}

}  // namespace orvane::gallery
