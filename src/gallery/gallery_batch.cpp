// The batch actions of the library window: the bar under the grid while cards are selected, the
// selection's entries in a card's menu and the Delete key.
#include <QLabel>
#include <QShortcut>
#include <QThreadPool>

#include "gallery/batch_actions.h"
#include "gallery/batch_bar.h"
#include "gallery/card_menu.h"
#include "gallery/gallery.h"
#include "gallery/photo_grid.h"
#include "gallery/scan_control.h"
#include "gallery/task.h"
#include "library/library.h"

namespace orvane::gallery {

void Gallery::connect_batch() {
    tag_signals_ = new Signals(this);
    connect(tag_signals_, &Signals::result, this, &Gallery::load);
    connect(tag_signals_, &Signals::error, this, [this](const QString& message) {
        if (closing) return;
        set_status(QStringLiteral("Não foi possível atualizar a classificação na biblioteca: ") +
                   message);
    });
    BatchServices services;
    services.catalogue = [this] { return library; };
    services.pool = pool;
    services.scanning = [this] { return busy(); };
    services.tags_to_sidecar = [this] {
        return hooks_.read_text &&
               hooks_.read_text(QStringLiteral("tags_write_to")) == QLatin1String("xmp");
    };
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
    // The viewer's rating keys: Alt+0 … Alt+5 (0 clears) and Alt+X rejects.
    for (int rating = -1; rating <= 5; ++rating) {
        auto* key = new QShortcut(rating < 0 ? QKeySequence(QStringLiteral("Alt+X"))
                                             : QKeySequence(QStringLiteral("Alt+%1").arg(rating)),
                                  view);
        key->setContext(Qt::WidgetShortcut);
        connect(key, &QShortcut::activated, batch, [this, rating] { batch->rate(rating); });
    }
}

void Gallery::tags_written(const QString& path, int rating, const QStringList& keywords) {
    if (!library) return;
    // On the pool, as the favourites are written: a catalogue locked by a scan waits there.
    const std::shared_ptr<const library::Library> catalogue = library;
    pool->reserveThread();
    pool->startOnReservedThread(new Task(
        [catalogue, path, rating, keywords] {
            catalogue->set_rating({path}, rating);
            catalogue->set_keywords(path, keywords);
            return QVariant();
        },
        tag_signals_));
}

}  // namespace orvane::gallery
