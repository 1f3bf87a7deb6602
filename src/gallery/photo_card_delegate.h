#pragma once

#include <QCache>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

namespace orvane::gallery {

class GalleryModel;

// Paints one catalogue row as a card: thumbnail (or the "Prévia" placeholder), name elided in
// the middle, a subtitle of extension, size, favourite and rejected marks, and the rating's stars.
class PhotoCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit PhotoCardDelegate(GalleryModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card inside an item rectangle, and the picture inside a card.
    static QRect card_rect(const QRect& item);
    static QRect image_rect(const QRect& card);
    // The subtitle of a row: "JPG · 2.4 MiB · Favorita", "… · Rejeitada".
    static QString subtitle(const QVariantMap& row);
    // The row's name elided in the middle to fit a card of that width.
    static QString display_name(const QVariantMap& row, int card_width);

  private:
    // The thumbnail scaled to cover a picture area and cut to its rounded corners, made once per
    // icon, area size and pixel ratio: repaints, which follow every thumbnail delivery, only copy.
    QPixmap picture(const QIcon& icon, const QSize& area, qreal ratio) const;

    GalleryModel* model_;
    mutable QCache<QString, QPixmap> pictures_;  // cost in KiB
};

// The Inter family at a point size and weight.
QFont inter_font(int points, int weight);

// Where a pixmap of `size` scaled to cover `area` is drawn: centred, offsets rounded down.
QRect cover_rect(const QSize& size, const QRect& area);

}  // namespace orvane::gallery
