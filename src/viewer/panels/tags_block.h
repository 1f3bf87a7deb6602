#pragma once

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace orvane::viewer {

class RatingStars;
class ValueLabel;

// The rating and keywords of the photo on display, at the top of the information panel: the
// clickable stars, the keywords and the button that edits them.
class TagsBlock : public QWidget {
    Q_OBJECT

  public:
    explicit TagsBlock(QWidget* parent);

    void show_tags(int rating, const QStringList& keywords);

    RatingStars* stars() const { return stars_; }
    // The keywords as shown ("nenhuma" for none).
    QString keywords_text() const;

  signals:
    void ratingChosen(int rating);
    void keywordsRequested();

  private:
    QVBoxLayout* column_;
    RatingStars* stars_;
    ValueLabel* keywords_ = nullptr;
};

}  // namespace orvane::viewer
