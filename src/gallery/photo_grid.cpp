/*
 * Shows the page's rows as a grid of cards: a QListView in icon mode over GalleryModel, painted by
 * PhotoCardDelegate. The selection helpers turn view indexes into entries of model_->rows by row
 * number, so they rely on the view's rows matching that list. selected_rows and slideshow_paths
 * feed a slideshow, and select_paths restores a selection from paths. layout_cards picks the
 * column width and writes the resulting card size into the model for the delegate.
 */
#include "gallery/photo_grid.h"

#include <algorithm>

#include <QItemSelection>

#include "gallery/gallery_model.h"
#include "gallery/photo_card_delegate.h"

namespace orvane::gallery {

namespace {

QString path_of(const QVariantMap& row) {
    return row.value(QStringLiteral("path")).toString();
}

}  // namespace

PhotoGrid::PhotoGrid(GalleryModel* model, QWidget* parent) : QListView(parent), model_(model) {
    setObjectName(QStringLiteral("gallery"));
    setModel(model);
    setItemDelegate(new PhotoCardDelegate(model, this));
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(160, 120));
    setGridSize(QSize(220, CARD_ROW_HEIGHT));
    setWordWrap(false);
    setSpacing(3);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Galeria de imagens. Enter ou clique duplo para abrir."));
    // One row of cards, with the frame and padding of the style sheet around it.
    setMinimumHeight(CARD_ROW_HEIGHT + 2 * 8 + 2 * frameWidth() + 4);
}

QList<QVariantMap> PhotoGrid::selected_rows() const {
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    // selectedIndexes gives no row order, so the indexes are sorted by row.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<QVariantMap> rows;
    for (const QModelIndex& index : indexes)
        if (index.row() < model_->rows.size()) rows << model_->rows[index.row()];
    return rows;
}

void PhotoGrid::select_paths(const QStringList& paths) {
    QItemSelection chosen;
    QModelIndex first;
    for (int row = 0; row < model_->rows.size(); ++row) {
        // Paths that are not on this page are ignored. The first match in row order becomes the
        // current card.
        if (!paths.contains(path_of(model_->rows[row]))) continue;
        const QModelIndex index = model_->index(row);
        chosen.select(index, index);
        if (!first.isValid()) first = index;
    }
    selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without changing the selection that ClearAndSelect just
    // made. If nothing matched, the selection is simply cleared.
    if (first.isValid()) selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

QStringList PhotoGrid::slideshow_paths() const {
    const QList<QVariantMap> selected = selected_rows();
    QStringList paths;
    if (selected.size() > 1) {
        for (const QVariantMap& row : selected) paths << path_of(row);
        return paths;
    }
    for (const QVariantMap& row : model_->rows) paths << path_of(row);
    if (selected.size() == 1) {
        const qsizetype first = paths.indexOf(path_of(selected.first()));
        // For rows A B C D with C selected, C sits at index 2 and the list becomes C D A B. An
        // index of 0 needs no turn, and -1 (not found) leaves the page order.
        if (first > 0) std::rotate(paths.begin(), paths.begin() + first, paths.end());
    }
    return paths;
}

void PhotoGrid::layout_cards(int viewport_width, int card_width) {
    // For a 1000-pixel viewport and 220-pixel cards: available is 976, columns is 4, cell is 244
    // and the card is 236 × 184. Viewports narrower than 324 are treated as 300. A card wider than
    // the available width still gets one column.
    const int available = std::max(300, viewport_width - 24);
    const int columns = std::max(1, available / card_width);
    const int cell = available / columns;
    model_->card_size = QSize(cell - 8, CARD_ROW_HEIGHT - 8);
    setGridSize(QSize(cell, CARD_ROW_HEIGHT));
}

}  // namespace orvane::gallery
