// The similar photos' parts of the library window: one photo's look-alikes as a passing view of
// the grid, reached from a card's menu or from the viewer.
#include <QPushButton>

#include "gallery/card_menu.h"
#include "gallery/filter_bar.h"
#include "gallery/gallery.h"
#include "gallery/gallery_model.h"
#include "gallery/paging_bar.h"
#include "gallery/photo_grid.h"
#include "gallery/similar_view.h"

namespace orvane::gallery {

void Gallery::connect_similar() {
    connect(filters, &FilterBar::changed, similar, &SimilarView::leave);
    connect(similar, &SimilarView::rowsArrived, this, &Gallery::similar_arrived);
    connect(similar, &SimilarView::backRequested, this, [this] {
        similar->leave();
        reset_query();
    });
    connect(similar, &SimilarView::failed, this, [this](const QString& message) {
        set_status(QStringLiteral("Não foi possível procurar fotos parecidas: ") + message);
    });
    connect(card_menu, &CardMenu::similarRequested, this, &Gallery::show_similar);
    connect(card_menu, &CardMenu::revealRequested, this,
            [this](const QString& path) { reveal_in_folder(path); });
    connect(card_menu, &CardMenu::openRequested, this, [this](const QString& path) {
        for (int row = 0; row < model->rows.size(); ++row)
            if (model->rows[row].value(QStringLiteral("path")).toString() == path)
                return open_current(model->index(row));
    });
}

void Gallery::show_similar(const QString& path) {
    if (closing || path.isEmpty()) return;
    if (!library) {
        similar_waiting_ = path;
        return;
    }
    ++query_id;  // a page asked for before is no longer wanted
    similar->show_for(library, path);
}

void Gallery::similar_arrived(const QList<library::CatalogueRow>& rows) {
    if (closing) return;
    model->replace(rows);
    slideshow_button->setEnabled(!rows.isEmpty());
    paging->show_page(0, rows.size());
    selection_changed();
}

}  // namespace orvane::gallery
