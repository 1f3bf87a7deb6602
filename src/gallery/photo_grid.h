#pragma once

#include <QListView>
#include <QStringList>
#include <QVariantMap>

namespace orvane::gallery {

class GalleryModel;

// Height of a grid cell: a card and its margin.
inline constexpr int CARD_ROW_HEIGHT = 192;

// The gallery's grid of cards over the page's rows: icon mode, extended selection, hover look.
// Knows which rows are selected and which list a slideshow presents.
class PhotoGrid : public QListView {
    Q_OBJECT

  public:
    PhotoGrid(GalleryModel* model, QWidget* parent = nullptr);

    // The selected rows, in row order.
    QList<QVariantMap> selected_rows() const;
    // Selects the cards of those paths that the page holds (the first one current), and only them.
    void select_paths(const QStringList& paths);
    // Several selected cards: those; otherwise the whole page, starting at the one selected card
    // (the cards before it follow the last).
    QStringList slideshow_paths() const;
    // Columns of at least `card_width` in a viewport that wide; cards fill their cells.
    void layout_cards(int viewport_width, int card_width);

  private:
    GalleryModel* model_;
};

}  // namespace orvane::gallery
