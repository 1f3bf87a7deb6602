#pragma once

#include <QImage>
#include <QWidget>

namespace orvane::gallery {

// The cover banner above the grid: the page's first picture under a dark gradient, the
// collection's name and its total.
class CollectionHero : public QWidget {
    Q_OBJECT

  public:
    explicit CollectionHero(QWidget* parent = nullptr);

    // The line under the title: "12,345 imagens para redescobrir", or the invitation to start.
    static QString total_text(qint64 total);

    QImage image;
    qint64 total = 0;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace orvane::gallery
