#include "gallery/batch_bar.h"

#include <QHBoxLayout>
#include <QLabel>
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
    progress->setFormat(QStringLiteral("%v de %m"));
    progress->setMaximumWidth(260);
    cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    layout->addWidget(count);
    layout->addWidget(clear);
    layout->addStretch(1);
    layout->addWidget(progress);
    layout->addWidget(cancel);
    for (QPushButton* button : {favorite, trash, copy, move}) layout->addWidget(button);
    connect(favorite, &QPushButton::clicked, this, &BatchBar::favoriteRequested);
    connect(trash, &QPushButton::clicked, this, &BatchBar::trashRequested);
    connect(copy, &QPushButton::clicked, this, &BatchBar::copyRequested);
    connect(move, &QPushButton::clicked, this, &BatchBar::moveRequested);
    connect(clear, &QPushButton::clicked, this, &BatchBar::clearRequested);
    connect(cancel, &QPushButton::clicked, this, &BatchBar::cancelRequested);
    set_running(false);
    // As narrow as the actions' icons need: a narrow window shows those instead of the names.
    set_compact(true);
    setMinimumWidth(layout->minimumSize().width());
    set_compact(false);
}

void BatchBar::set_compact(bool value) {
    compact_ = value;
    trash->setText(value ? QString() : QStringLiteral("Lixeira"));
    copy->setText(value ? QString() : QStringLiteral("Copiar para a pasta…"));
    move->setText(value ? QString() : QStringLiteral("Mover para a pasta…"));
    copy->setToolTip(value ? QStringLiteral("Copiar para a pasta…") : QString());
    move->setToolTip(value ? QStringLiteral("Mover para a pasta…") : QString());
    clear->setVisible(!value && selected_ > 0);
}

int BatchBar::full_width() {
    const bool was = compact_;
    set_compact(false);
    const int width = layout()->minimumSize().width();
    set_compact(was);
    return width;
}

void BatchBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = width() < full_width();
    if (narrow != compact_) set_compact(narrow);
}

QString BatchBar::count_text(qsizetype count) {
    if (count == 0) return QStringLiteral("Nenhuma foto selecionada");
    return count == 1 ? QStringLiteral("1 foto selecionada")
                      : QStringLiteral("%1 fotos selecionadas").arg(count);
}

void BatchBar::show_selection(const QList<library::CatalogueRow>& selected) {
    selected_ = selected.size();
    count->setText(count_text(selected_));
    favorite->setText(PagingBar::all_favorite(selected) ? QStringLiteral("Desfavoritar")
                                                        : QStringLiteral("Favoritar"));
    update_enabled();
}

void BatchBar::set_running(bool running) {
    running_ = running;
    progress->setVisible(running);
    cancel->setVisible(running);
    cancel->setEnabled(running);
    if (running) progress->setRange(0, 0);
    update_enabled();
}

void BatchBar::show_progress(qint64 handled, qint64 total) {
    progress->setRange(0, static_cast<int>(total));
    progress->setValue(static_cast<int>(handled));
}

void BatchBar::update_enabled() {
    for (QPushButton* button : {favorite, trash, copy, move})
        button->setEnabled(!running_ && selected_ > 0);
    clear->setVisible(!compact_ && selected_ > 0);
    count->setObjectName(selected_ > 0 ? QString() : QStringLiteral("muted"));
    count->style()->unpolish(count);
    count->style()->polish(count);
}

}  // namespace orvane::gallery
