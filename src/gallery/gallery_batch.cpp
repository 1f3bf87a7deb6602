// The batch actions of the library window: the bar under the grid while cards are selected, the
// selection's entries in a card's menu and the Delete key.
#include <QLabel>
#include <QShortcut>

#include "gallery/batch_actions.h"
#include "gallery/batch_bar.h"
#include "gallery/card_menu.h"
#include "gallery/gallery.h"
#include "gallery/photo_grid.h"
#include "gallery/scan_control.h"

namespace orvane::gallery {

void Gallery::connect_batch() {
    BatchServices services;
    services.catalogue = [this] { return library; };
    services.pool = pool;
    services.scanning = [this] { return busy(); };
    batch = new BatchActions(view, batch_bar, std::move(services), this);
    card_menu->extend = [this](QMenu* menu) { batch->fill_menu(menu); };
    connect(batch_bar, &BatchBar::clearRequested, view, &QListView::clearSelection);
    connect(batch, &BatchActions::statusChanged, this, &Gallery::set_status);
    connect(batch, &BatchActions::catalogueChanged, this, [this] {
        batch_note_ = status->text();
        batch_selection_.clear();
        for (const QVariantMap& row : view->selected_rows())
            batch_selection_ << row.value(QStringLiteral("path")).toString();
        load();
    });
    auto* trash = new QShortcut(QKeySequence(QKeySequence::Delete), view);
    trash->setContext(Qt::WidgetShortcut);
    connect(trash, &QShortcut::activated, batch, &BatchActions::trash);
}

}  // namespace orvane::gallery
