#pragma once

#include <QWidget>

class QPushButton;

namespace orvane::gallery {

// The gallery's left column: the brand and the shortcuts to the whole collection, the favourites
// and the library manager.
class GallerySidebar : public QWidget {
    Q_OBJECT

  public:
    explicit GallerySidebar(QWidget* parent = nullptr);

    QPushButton* explore = nullptr;
    QPushButton* favorites = nullptr;
    QPushButton* folders = nullptr;
    QPushButton* storage = nullptr;

  signals:
    void exploreRequested();
    void favoritesRequested();
    void managerRequested();
};

}  // namespace orvane::gallery
