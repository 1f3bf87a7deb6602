/*
 * Shows the page count with its turning buttons and the selection's buttons under the grid, and
 * turns their clicks into signals: turnRequested with -1 or 1, favoriteRequested and
 * revealRequested. The grid's owner calls show_page when a page is delivered and show_selection
 * when the selection changes; until then every button is disabled.
 */
#include "gallery/paging_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "gallery/format_bytes.h"

namespace orvane::gallery {

PagingBar::PagingBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    previous = new QPushButton(QStringLiteral("Anterior"), this);
    count = new QLabel(this);
    next = new QPushButton(QStringLiteral("Próxima"), this);
    favorite = new QPushButton(QStringLiteral("Favoritar"), this);
    reveal = new QPushButton(QStringLiteral("Na pasta"), this);
    layout->addWidget(previous);
    layout->addWidget(count);
    layout->addWidget(next);
    layout->addStretch(1);
    layout->addWidget(favorite);
    layout->addWidget(reveal);
    previous->setEnabled(false);
    next->setEnabled(false);
    favorite->setEnabled(false);
    reveal->setEnabled(false);
    connect(previous, &QPushButton::clicked, this, [this] { emit turnRequested(-1); });
    connect(next, &QPushButton::clicked, this, [this] { emit turnRequested(1); });
    connect(favorite, &QPushButton::clicked, this, &PagingBar::favoriteRequested);
    connect(reveal, &QPushButton::clicked, this, &PagingBar::revealRequested);
}

// page starts at 0. Example: total 1234 gives page_count (1234 + 299) / 300 = 5, page 4 shows
// "5/5", and next stays disabled because 5 × 300 = 1500 is not below 1234. An empty catalogue
// reads "1/1" with both buttons disabled.
void PagingBar::show_page(qint64 page, qint64 total) {
    count->setText(group_thousands(total) + QStringLiteral(" imagens · ") +
                   QString::number(page + 1) + QLatin1Char('/') +
                   QString::number(page_count(total)));
    previous->setEnabled(page > 0);
    next->setEnabled((page + 1) * PAGE_SIZE < total);
}

// False on an empty list, so that with nothing selected the button offers "Favoritar".
bool PagingBar::all_favorite(const QList<library::CatalogueRow>& rows) {
    for (const library::CatalogueRow& row : rows)
        if (!row.value(QStringLiteral("favorite")).toInt()) return false;
    return !rows.isEmpty();
}

// Reveal needs exactly one card; the count is added only when more than one is selected, as in
// "Desfavoritar (3)".
void PagingBar::show_selection(const QList<library::CatalogueRow>& selected) {
    favorite->setEnabled(!selected.isEmpty());
    reveal->setEnabled(selected.size() == 1);
    const QString verb =
        all_favorite(selected) ? QStringLiteral("Desfavoritar") : QStringLiteral("Favoritar");
    favorite->setText(selected.size() > 1 ? verb + QStringLiteral(" (") +
                                                QString::number(selected.size()) + QLatin1Char(')')
                                          : verb);
}

}  // namespace orvane::gallery
