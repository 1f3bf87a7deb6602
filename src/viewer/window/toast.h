#pragma once

#include <QLabel>
#include <QTimer>

namespace orvane::viewer {

// The short notice over the canvas, centred 24 pixels above its bottom. A new toast replaces the
// one on screen and restarts the timer. The text stays after hiding (the loading notice compares
// it).
class Toast : public QLabel {
    Q_OBJECT

  public:
    explicit Toast(QWidget* canvas);

    QTimer toast_timer;  // single-shot: hides the toast

    // Sets the text and shows it above the canvas's other children for ms milliseconds.
    void show_toast(const QString& text, int ms);
    void hide_toast();
    // Sized to its contents and centred near the bottom of the parent, when visible or holding
    // text.
    void place();
};

}  // namespace orvane::viewer
