#pragma once

#include <QImage>
#include <QWidget>

namespace orvane::theme {

// The application logo at a fixed logical size, rendered for the device-pixel ratio it is painted
// at, so that it stays as sharp as the text beside it on high-density screens.
class LogoLabel : public QWidget {
  public:
    LogoLabel(int size, QWidget* parent);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int size_;
    QImage rendered_;  // at size_ x ratio device pixels, rendered again when the ratio changes
};

}  // namespace orvane::theme
