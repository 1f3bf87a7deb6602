#pragma once

#include <QList>
#include <QWidget>

#include "library/query_options.h"

class QLabel;
class QPushButton;

namespace orvane::gallery {

// Rows per gallery page.
inline constexpr qint64 PAGE_SIZE = 300;

// The row under the grid: the page number and its turning, and the selection's buttons
// ("Favoritar"/"Desfavoritar" with the count, "Na pasta").
class PagingBar : public QWidget {
    Q_OBJECT

  public:
    explicit PagingBar(QWidget* parent = nullptr);

    // Shows a delivered page: "1,234 imagens · 1/5" and which way the pages turn.
    void show_page(qint64 page, qint64 total);
    // Follows the grid's selection (rows of the selected cards).
    void show_selection(const QList<library::CatalogueRow>& selected);
    // Whether every row is a favourite (then the button takes them all off).
    static bool all_favorite(const QList<library::CatalogueRow>& rows);
    static qint64 page_count(qint64 total) { return qMax<qint64>(1, (total + 299) / PAGE_SIZE); }

    QPushButton* previous = nullptr;
    QLabel* count = nullptr;
    QPushButton* next = nullptr;
    QPushButton* favorite = nullptr;
    QPushButton* reveal = nullptr;

  signals:
    void turnRequested(int delta);
    void favoriteRequested();
    void revealRequested();
};

}  // namespace orvane::gallery
