/*
 * Gives the grid's cards a context menu. The constructor switches the grid to custom menus and, on
 * each request, builds a throwaway menu through fill; fill finds the card under the point, adds
 * open, similar and reveal entries that emit the card's path, then lets `extend` add more.
 * Parented to the grid.
 */
#include "gallery/card_menu.h"

#include <QMenu>

#include "gallery/gallery_model.h"
#include "gallery/photo_grid.h"
#include "theme/icons.h"

namespace orvane::gallery {

CardMenu::CardMenu(PhotoGrid* grid, GalleryModel* model)
    : QObject(grid), grid_(grid), model_(model) {
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu menu(grid_);
        menu.setObjectName(QStringLiteral("cardMenu"));
        // The position is in viewport coordinates, hence the mapping through viewport(); exec
        // blocks until the menu closes, so the stack menu outlives its actions.
        if (fill(&menu, position)) menu.exec(grid_->viewport()->mapToGlobal(position));
    });
}

bool CardMenu::fill(QMenu* menu, const QPoint& position) {
    const QModelIndex index = grid_->indexAt(position);
    // Points off any card, or past the model's loaded rows, give no menu.
    if (!index.isValid() || index.row() >= model_->rows.size()) return false;
    const QString path = model_->rows[index.row()].value(QStringLiteral("path")).toString();
    // Right-clicking an unselected card moves the current index to it so selection entries cover
    // it; on a selected card the existing selection stays.
    if (!grid_->selectionModel()->isSelected(index)) grid_->setCurrentIndex(index);
    connect(menu->addAction(theme::icon(QStringLiteral("image")), QStringLiteral("Abrir")),
            &QAction::triggered, this, [this, path] { emit openRequested(path); });
    connect(menu->addAction(theme::icon(QStringLiteral("grid")), QStringLiteral("Fotos parecidas")),
            &QAction::triggered, this, [this, path] { emit similarRequested(path); });
    connect(
        menu->addAction(theme::icon(QStringLiteral("folder")), QStringLiteral("Mostrar na pasta")),
        &QAction::triggered, this, [this, path] { emit revealRequested(path); });
    if (extend) extend(menu);
    return true;
}

}  // namespace orvane::gallery
