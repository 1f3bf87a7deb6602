/*
 * Draws the cover banner as a rounded, clipped panel: a base colour, the image scaled to cover the
 * whole widget through cover_rect, a gradient that darkens the text side, then fixed-position text
 * ending with the total. A left-button release inside the widget emits clicked(). The public image
 * and total fields are read on each paint, and nothing here repaints when they are assigned.
 */
#include "gallery/collection_hero.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "gallery/format_bytes.h"
#include "gallery/photo_card_delegate.h"

namespace orvane::gallery {

CollectionHero::CollectionHero(QWidget* parent) : QWidget(parent) {
    // The text baselines are fixed down to y 151, so a banner shorter than this height would cut
    // off the last line.
    setFixedHeight(180);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Abrir a imagem em destaque"));
    setAccessibleName(QStringLiteral("Imagem em destaque da coleção"));
}

// Only zero gets the invitation; any other value, negative included, takes the count form.
QString CollectionHero::total_text(qint64 total) {
    return total != 0 ? group_thousands(total) + QStringLiteral(" imagens para redescobrir")
                      : QStringLiteral("Adicione uma pasta e comece sua coleção");
}

void CollectionHero::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The rounded outline is traced one pixel inside the right and bottom edges so that it stays
    // within the widget.
    clip.addRoundedRect(QRectF(rect().adjusted(0, 0, -1, -1)), 18, 18);
    painter.setClipPath(clip);
    // This colour shows wherever there is no image.
    painter.fillRect(rect(), QColor(QStringLiteral("#142f44")));
    if (!image.isNull()) {
        const QRect target = cover_rect(image.size(), rect());
        painter.drawImage(target, image);
    }
    // The gradient runs from the top-left corner to the middle of the right edge. It is opaque at
    // the start, alpha 235 at 0.45 and alpha 45 at the end, so the text area stays dark and the
    // right side lets the image through.
    QLinearGradient shade(QPointF(0, 0), QPointF(width(), height() / 2.0));
    QColor bg(QStringLiteral("#07111f"));
    shade.setColorAt(0, bg);
    // setColorAt keeps the colour's value, so changing bg's alpha afterwards leaves the earlier
    // stops as they were.
    bg.setAlpha(235);
    shade.setColorAt(0.45, bg);
    bg.setAlpha(45);
    shade.setColorAt(1, bg);
    painter.fillRect(rect(), shade);

    painter.setPen(QColor(QStringLiteral("#64dff5")));
    painter.setFont(inter_font(9, QFont::DemiBold));
    painter.drawText(QPoint(26, 32), QStringLiteral("SUA BIBLIOTECA PESSOAL"));
    painter.setPen(QColor(QStringLiteral("#f0f6ff")));
    painter.setFont(inter_font(24, QFont::Bold));
    painter.drawText(QPoint(24, 77), QStringLiteral("Seu mundo,"));
    painter.drawText(QPoint(24, 113), QStringLiteral("em imagens."));
    painter.setPen(QColor(QStringLiteral("#c3d3e5")));
    painter.setFont(inter_font(10, QFont::Normal));
    painter.drawText(QPoint(26, 151), total_text(total));
}

void CollectionHero::mouseReleaseEvent(QMouseEvent* event) {
    // The position check means that pressing, then dragging out before releasing, gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace orvane::gallery
