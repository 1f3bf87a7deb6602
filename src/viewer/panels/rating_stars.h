#pragma once

#include <optional>

#include <QWidget>

namespace orvane::viewer {

// A row of five stars with the reject mark before them, showing a rating (-1 rejected, 0 none,
// 1 to 5) and asking for another by a click: a star sets that many, the star of the rating shown
// clears it, the mark rejects (or clears a reject). The rating shown changes only through
// set_rating, once the rating was written.
class RatingStars : public QWidget {
    Q_OBJECT

  public:
    explicit RatingStars(QWidget* parent = nullptr);

    void set_rating(int rating);
    int rating() const { return rating_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The rating a click at x asks for, or nothing (between the marks).
    std::optional<int> rating_at(int x) const;

  signals:
    void ratingChosen(int rating);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    // The mark under x: 0 the reject mark, 1 to 5 the stars, -1 none.
    int mark_at(int x) const;

    int rating_ = 0;
    int hovered_ = -1;
};

}  // namespace orvane::viewer
