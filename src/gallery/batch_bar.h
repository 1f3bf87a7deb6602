#pragma once

#include <functional>

#include <QList>
#include <QWidget>

#include "library/query_options.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace orvane::gallery {

// The row under the grid: how many cards are selected ("3 fotos selecionadas") and the batch
// actions over them (enabled while some are); while a batch runs, its progress and "Cancelar".
class BatchBar : public QWidget {
    Q_OBJECT

  public:
    explicit BatchBar(QWidget* parent = nullptr);

    // "Nenhuma foto selecionada", "1 foto selecionada", "3 fotos selecionadas".
    static QString count_text(qsizetype count);
    // The rating's entries ("Sem classificação", one to five stars, "Rejeitada"), each calling
    // `rate` with its value (0 … 5, -1), with the keys of the grid shown beside them.
    static void fill_rating_menu(QMenu* menu, const std::function<void(int rating)>& rate);
    // "★★★" for 3; "Sem classificação" for 0; "Rejeitada" for -1.
    static QString rating_text(int rating);
    // Follows the grid's selection.
    void show_selection(const QList<library::CatalogueRow>& selected);
    // A batch started (true) or ended (false).
    void set_running(bool running);
    void show_progress(qint64 handled, qint64 total);

    QLabel* count = nullptr;
    QPushButton* favorite = nullptr;
    QPushButton* rate = nullptr;  // opens the rating's menu
    QPushButton* keywords = nullptr;
    QPushButton* trash = nullptr;
    QPushButton* copy = nullptr;
    QPushButton* move = nullptr;
    QPushButton* clear = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* cancel = nullptr;

    // Whether the actions show only their icons (a window too narrow for their names).
    bool compact() const { return compact_; }

  signals:
    void favoriteRequested();
    void rateRequested(int rating);
    void keywordsRequested();
    void trashRequested();
    void copyRequested();
    void moveRequested();
    void clearRequested();
    void cancelRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void update_enabled();
    void set_compact(bool compact);
    // The width the actions need with their names shown.
    int full_width();

    qsizetype selected_ = 0;
    bool running_ = false;
    bool compact_ = false;
};

}  // namespace orvane::gallery
