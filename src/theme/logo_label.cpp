/*
 * Shows the logo at a fixed logical size, rendered at the widget's device-pixel ratio and reused
 * until the pixel width needed changes.
 */
#include "theme/logo_label.h"

#include <cmath>

#include <QPainter>

#include "theme/logo.h"

namespace orvane::theme {

LogoLabel::LogoLabel(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
}

QSize LogoLabel::sizeHint() const {
    return {size_, size_};
}

void LogoLabel::paintEvent(QPaintEvent*) {
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    // Rounded up: size 33 at ratio 1.5 gives 49.5, so 50 pixels.
    const int pixels = int(std::ceil(size_ * ratio));
    if (rendered_.width() != pixels) {
        rendered_ = app_icon_image(pixels);
        rendered_.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawImage(QRectF(0, 0, size_, size_), rendered_);
}

}  // namespace orvane::theme
