/*
 * A label child of the canvas that shows a short message near the canvas's bottom edge. show_toast
 * sets, sizes, places and raises it, then restarts the single-shot timer, whose timeout hides it
 * again.
 */
#include "viewer/window/toast.h"

namespace orvane::viewer {

Toast::Toast(QWidget* canvas) : QLabel(canvas) {
    setObjectName(QStringLiteral("toast"));
    hide();
    toast_timer.setSingleShot(true);
    connect(&toast_timer, &QTimer::timeout, this, &QWidget::hide);
}

void Toast::show_toast(const QString& text, int ms) {
    setText(text);
    adjustSize();
    place();
    show();
    raise();
    toast_timer.start(ms);
}

void Toast::hide_toast() {
    toast_timer.stop();
    hide();
}

void Toast::place() {
    QWidget* canvas = parentWidget();
    // A hidden toast with no text is not moved.
    if (!canvas || (!isVisible() && text().isEmpty())) return;
    adjustSize();
    const int room = canvas->width() - width();
    // Floors room/2 for negative room too: room -5 gives -3, so a toast wider than the canvas
    // overhangs both sides evenly.
    const int x = room >= 0 ? room / 2 : -((1 - room) / 2);  // halved, rounded down
    move(x, canvas->height() - height() - 24);
}

}  // namespace orvane::viewer
