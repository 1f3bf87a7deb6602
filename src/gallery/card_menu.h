#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QMenu;
class QPoint;

namespace orvane::gallery {

class GalleryModel;
class PhotoGrid;

// The context menu of a card in the grid: open it, its similar photos, show it in its folder,
// then what `extend` adds (the actions over the selection).
class CardMenu : public QObject {
    Q_OBJECT

  public:
    CardMenu(PhotoGrid* grid, GalleryModel* model);

    // Fills a menu for the card at a point of the grid's viewport; false when no card is there.
    bool fill(QMenu* menu, const QPoint& position);

    // Adds the selection's entries after the card's own.
    std::function<void(QMenu* menu)> extend;

  signals:
    void openRequested(const QString& path);
    void similarRequested(const QString& path);
    void revealRequested(const QString& path);

  private:
    PhotoGrid* grid_;
    GalleryModel* model_;
};

}  // namespace orvane::gallery
