#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include "viewer/canvas/image_canvas.h"

namespace orvane::viewer::testing {

inline QImage solid_image(int w, int h, QImage::Format format = QImage::Format_RGB32,
                          QColor colour = QColor(200, 40, 40)) {
    QImage img(w, h, format);
    img.fill(colour);
    return img;
}

// Waits until no down-scaled copy is scheduled or on its way (it arrived or was dropped); true
// when that happened within ms.
inline bool settle_copy(const ImageCanvas& canvas, int ms = 20000) {
    return QTest::qWaitFor([&] { return !canvas.copy_pending(); }, ms);
}

// Sends a wheel event with the given angle delta at pos.
inline void send_wheel(ImageCanvas& canvas, QPoint pos, QPoint angle_delta,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(QPointF(pos), QPointF(canvas.mapToGlobal(pos)), QPoint(), angle_delta,
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &event);
}

// The widget position at which an image pixel position is shown.
inline QPointF screen_of(const ImageCanvas& canvas, QPointF image_point) {
    const QRectF r = canvas.image_rect_on_screen();
    const QImage& img = canvas.image();
    // Only for unrotated, unmirrored views.
    return {r.left() + image_point.x() * r.width() / img.width(),
            r.top() + image_point.y() * r.height() / img.height()};
}

}  // namespace orvane::viewer::testing
