/*
 * Paints each grid card from the model's row: a rounded frame coloured by hover and selection, the
 * thumbnail cropped to fill its area, a tick when selected, then the name, the subtitle and up to
 * five stars. The rounded thumbnails are made once per icon, size and pixel ratio and kept in a
 * QCache of about 32 MiB measured in KiB, so repaints only draw pixmaps. The card's size comes
 * from the model.
 */
#include "gallery/photo_card_delegate.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "gallery/format_bytes.h"
#include "gallery/gallery_model.h"
#include "theme/palette.h"

namespace orvane::gallery {

namespace {

// Room for the rounded pictures of a few pages of cards, even at a pixel ratio of 2.
constexpr int PICTURE_CACHE_KIB = 32 * 1024;

// Rounds toward minus infinity, unlike integer division: -5 gives -3, not -2, so an odd overflow
// is cropped one pixel more on the leading side.
int floor_half(int difference) {
    return static_cast<int>(std::floor(difference / 2.0));
}

// A five-pointed star of outer radius r around a centre.
QPainterPath star(const QPointF& centre, qreal r) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? r : r * 0.45;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

QFont inter_font(int points, int weight) {
    QFont font(QStringLiteral("Inter"));
    font.setPointSize(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Scales the picture to cover the whole area and centres it, so the parts outside are cut off.
// Example: 400×200 into 200×200 stays 400×200 and starts 100 pixels left of the area.
QRect cover_rect(const QSize& size, const QRect& area) {
    const QSize scaled = size.scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    return {area.left() + floor_half(area.width() - scaled.width()),
            area.top() + floor_half(area.height() - scaled.height()), scaled.width(),
            scaled.height()};
}

PhotoCardDelegate::PhotoCardDelegate(GalleryModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), pictures_(PICTURE_CACHE_KIB) {}

QPixmap PhotoCardDelegate::picture(const QIcon& icon, const QSize& area, qreal ratio) const {
    // The icon's cache key together with size and ratio names each picture; a new icon or another
    // screen ratio makes a new entry.
    const QString key = QStringLiteral("%1:%2x%3@%4")
                            .arg(icon.cacheKey())
                            .arg(area.width())
                            .arg(area.height())
                            .arg(ratio);
    if (const QPixmap* made = pictures_.object(key)) return *made;
    const QPixmap source = icon.pixmap(QSize(256, 256));
    const QRect local(QPoint(0, 0), area);
    // The target is in device-independent pixels; the pixmap is scaled by ratio so that it is
    // sharp on the canvas, which is area × ratio pixels.
    const QRect target = cover_rect(source.deviceIndependentSize().toSize(), local);
    QPixmap scaled = source.scaled(target.size() * ratio, Qt::KeepAspectRatioByExpanding,
                                   Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    QImage canvas(area * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(local), 9, 9);
    painter.setClipPath(clip);
    painter.drawPixmap(target.topLeft(), scaled);
    painter.end();
    auto* made = new QPixmap(QPixmap::fromImage(canvas));
    // Copied before the insert, because QCache takes ownership and deletes at once an object whose
    // cost is above its limit.
    const QPixmap result = *made;
    // The cost in KiB, at least 1, matches the cache's limit in KiB.
    pictures_.insert(key, made, std::max<qsizetype>(1, canvas.sizeInBytes() / 1024));
    return result;
}

QRect PhotoCardDelegate::card_rect(const QRect& item) {
    return item.adjusted(3, 3, -5, -5);
}

QRect PhotoCardDelegate::image_rect(const QRect& card) {
    // Leaves 45 pixels under the picture for the name and the subtitle.
    return card.adjusted(5, 5, -5, -45);
}

QString PhotoCardDelegate::subtitle(const QVariantMap& row) {
    QString text =
        row.value(QStringLiteral("ext")).toString().toUpper() + QStringLiteral(" · ") +
        format_bytes(static_cast<double>(row.value(QStringLiteral("size")).toLongLong()));
    if (row.value(QStringLiteral("favorite")).toInt()) text += QStringLiteral(" · Favorita");
    // A negative rating marks a rejected photo.
    if (row.value(QStringLiteral("rating")).toInt() < 0) text += QStringLiteral(" · Rejeitada");
    return text;
}

// Elided in the middle, to the same width and font as the name box that paint draws it in.
QString PhotoCardDelegate::display_name(const QVariantMap& row, int card_width) {
    return QFontMetrics(inter_font(10, QFont::DemiBold))
        .elidedText(row.value(QStringLiteral("name")).toString(), Qt::ElideMiddle, card_width - 20);
}

QSize PhotoCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return model_->card_size;
}

void PhotoCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // A row the model no longer holds draws nothing.
    if (!index.isValid() || index.row() >= model_->rows.size()) return;
    const QVariantMap& row = model_->rows[index.row()];
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QRect card = card_rect(option.rect);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(card), 12, 12);
    painter->fillPath(outline, QColor(hovered || selected ? QStringLiteral("#173048")
                                                          : QStringLiteral("#102035")));
    // Without selection or hover the border has the fill's colour, so only selected and hovered
    // cards show an outline.
    QPen pen(QColor(selected  ? QStringLiteral("#2bd9fe")
                    : hovered ? QStringLiteral("#26445e")
                              : QStringLiteral("#102035")));
    pen.setWidth(selected ? 2 : 1);
    painter->setPen(pen);
    painter->drawPath(outline);

    const QRect area = image_rect(card);
    // A card with no thumbnail yet shows the "Prévia" placeholder on a plain fill instead.
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!icon.isNull()) {
        // Made at the screen's pixel ratio, so the picture stays sharp at 2x.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(area.topLeft(), picture(icon, area.size(), ratio));
    } else {
        painter->fillRect(area, QColor(QStringLiteral("#172c40")));
        painter->setPen(QColor(QStringLiteral("#6c8ca5")));
        painter->drawText(area, Qt::AlignCenter, QStringLiteral("Prévia"));
    }

    if (selected) {
        // A tick on the picture's corner, so that a selection of many cards reads at a glance.
        const QRectF badge(area.left() + 7, area.top() + 7, 20, 20);
        painter->setPen(QPen(QColor(QString::fromLatin1(theme::BG)), 1.5));
        painter->setBrush(QColor(QString::fromLatin1(theme::CYAN)));
        painter->drawEllipse(badge);
        QPainterPath tick;
        tick.moveTo(badge.left() + 5.5, badge.center().y() + 0.5);
        tick.lineTo(badge.left() + 8.8, badge.bottom() - 6);
        tick.lineTo(badge.right() - 5, badge.top() + 6.5);
        QPen tick_pen(QColor(QString::fromLatin1(theme::BG)), 2.2);
        tick_pen.setCapStyle(Qt::RoundCap);
        tick_pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(tick_pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }

    const QFont name_font = inter_font(10, QFont::DemiBold);
    painter->setFont(name_font);
    painter->setPen(QColor(QStringLiteral("#edf4ff")));
    const QRect name_box(card.left() + 10, card.bottom() - 38, card.width() - 20, 20);
    painter->drawText(name_box, Qt::AlignLeft | Qt::AlignVCenter, display_name(row, card.width()));

    painter->setFont(inter_font(8, QFont::Normal));
    painter->setPen(QColor(QStringLiteral("#8fa9c2")));
    painter->drawText(QPoint(card.left() + 10, card.bottom() - 9), subtitle(row));

    // Ratings above 5 draw five stars; zero and negative ratings draw none.
    const int rating = std::min(row.value(QStringLiteral("rating")).toInt(), 5);
    if (rating > 0) {
        // The stars at the end of the subtitle's line, the first one leftmost.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(QString::fromLatin1(theme::CYAN)));
        constexpr qreal STEP = 11;
        // Places the last star's centre half a step inside the card's right margin. Example:
        // rating 3 puts the centres at right − 37.5, − 26.5 and − 15.5, so the last star ends 10.5
        // pixels from the edge.
        const qreal first = card.right() - 10 - (rating - 0.5) * STEP;
        for (int i = 0; i < rating; ++i)
            painter->drawPath(star(QPointF(first + i * STEP, card.bottom() - 13.5), 5));
    }
    painter->restore();
}

}  // namespace orvane::gallery
