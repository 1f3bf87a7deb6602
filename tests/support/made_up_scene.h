#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

namespace orvane::testing {

// A made-up photo: bands and discs whose places depend on `seed`.
inline QImage made_up_scene(int seed, QSize size = {480, 360}) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv((seed * 47) % 360, 120, 200));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        const int k = seed * 7 + i * 13;
        painter.setBrush(QColor::fromHsv((k * 53) % 360, 200, 60 + (k * 29) % 180));
        const int x = (k * 37) % size.width();
        const int y = (k * 61) % size.height();
        painter.drawEllipse(QPoint(x, y), size.width() / 5, size.height() / 4);
    }
    return image;
}

}  // namespace orvane::testing
