#pragma once

#include <memory>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "library/query_options.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class TagFilters;

// The gallery's filters: search, favourites, extension and order; the bar with the two panel
// toggles, "Limpar filtros", the card-size slider and the collection label; the advanced panel
// with folder, location and period; and the panel of the photos' tags (TagFilters). Typing waits
// 250 ms before asking for a new query; other changes ask at once.
class FilterBar : public QWidget {
    Q_OBJECT

  public:
    FilterBar(int card_width, QWidget* parent = nullptr);

    // The query of the current filters for a page; false (with the reason) for a reversed period.
    bool options(qint64 page, library::QueryOptions& out, QString& problem) const;
    // Empties the texts, unticks both boxes, selects the first folder and location entries, then
    // asks for a query once.
    void clear_filters();
    // Fills the folder box with "Todos os locais e pastas" and the roots, keeping the selection.
    void refresh_roots(const QStringList& roots);
    // Ticks "Data e local" and focuses the folder box.
    void focus_folder();
    void set_collection(bool favourites);
    // Reads the cameras, lenses and keywords that the tag filters offer, on `pool`.
    void refresh_tag_values(QThreadPool* pool, std::shared_ptr<const library::Library> catalogue);

    QLineEdit* search = nullptr;
    QCheckBox* favorites = nullptr;
    QLineEdit* ext = nullptr;
    QComboBox* order = nullptr;
    QPushButton* advanced_button = nullptr;
    QPushButton* tags_button = nullptr;
    QPushButton* clear_button = nullptr;
    QSlider* card_slider = nullptr;
    QLabel* collection = nullptr;
    QWidget* advanced = nullptr;
    QComboBox* folder = nullptr;
    QComboBox* location = nullptr;
    QCheckBox* period = nullptr;
    QComboBox* date_field = nullptr;
    QDateEdit* date_from = nullptr;
    QDateEdit* date_to = nullptr;
    TagFilters* tags = nullptr;
    QTimer filter_timer;  // single-shot, 250 ms

  signals:
    // The filters changed: the gallery goes back to the first page.
    void changed();
    void cardWidthChanged(int width);

  private:
    QWidget* build_filter_row();
    QWidget* build_bar(int card_width);
    QWidget* build_advanced();
};

}  // namespace orvane::gallery
