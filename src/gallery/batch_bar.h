#pragma once

#include <QList>
#include <QWidget>

#include "library/query_options.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvane::gallery {

// The row under the grid while cards are selected: how many ("3 fotos selecionadas") and the
// batch actions over them; while a batch runs, its progress and "Cancelar" instead.
class BatchBar : public QWidget {
    Q_OBJECT

  public:
    explicit BatchBar(QWidget* parent = nullptr);

    // "1 foto selecionada", "3 fotos selecionadas".
    static QString count_text(qsizetype count);
    // Follows the grid's selection; hidden when none is selected and no batch runs.
    void show_selection(const QList<library::CatalogueRow>& selected);
    // A batch started (true) or ended (false).
    void set_running(bool running);
    void show_progress(qint64 handled, qint64 total);

    QLabel* count = nullptr;
    QPushButton* favorite = nullptr;
    QPushButton* trash = nullptr;
    QPushButton* copy = nullptr;
    QPushButton* move = nullptr;
    QPushButton* clear = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* cancel = nullptr;

  signals:
    void favoriteRequested();
    void trashRequested();
    void copyRequested();
    void moveRequested();
    void clearRequested();
    void cancelRequested();

  private:
    qsizetype selected_ = 0;
    bool running_ = false;
    void update_visibility();
};

}  // namespace orvane::gallery
