#pragma once

#include <memory>

#include <QFrame>
#include <QList>
#include <QString>

#include "library/cancel_flag.h"
#include "library/query_options.h"

class QLabel;
class QPushButton;
class QThreadPool;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class Signals;
class SimilarityThreshold;

// "Fotos parecidas" of one photo as a passing view of the grid: the photo first, then the
// catalogued photos within the threshold, nearest first (at most one page), under a banner that
// names the photo, holds the threshold and leads back to the gallery. The look-up runs on the
// pool; moving the threshold looks the photo up again, cancelling the look-up before it, and an
// answer to a look-up since replaced or left is dropped.
class SimilarView : public QFrame {
    Q_OBJECT

  public:
    SimilarView(QThreadPool* pool, QWidget* parent = nullptr);

    // Shows the banner and looks up the photos like `path` under the threshold shown.
    void show_for(std::shared_ptr<const library::Library> catalogue, const QString& path);
    // Looks up the same photo again (the catalogue changed).
    void refresh(std::shared_ptr<const library::Library> catalogue);
    // Hides the banner; later answers are dropped.
    void leave();
    bool active() const { return active_; }
    const QString& photo() const { return path_; }

    QLabel* text = nullptr;
    SimilarityThreshold* threshold = nullptr;
    QPushButton* back_button = nullptr;

  signals:
    // The photo's row first (when it is catalogued), then its look-alikes nearest first.
    void rowsArrived(const QList<orvane::library::CatalogueRow>& rows);
    void backRequested();
    void failed(const QString& message);

  private:
    void arrived(const QVariant& value);

    QThreadPool* pool_;
    Signals* signals_;
    bool active_ = false;
    int number_ = 0;
    QString path_;
    int distance_ = 0;  // the threshold of the look-up under way or shown
    std::shared_ptr<const library::Library> catalogue_;
    library::CancelFlag cancel_ = library::make_cancel_flag();
};

}  // namespace orvane::gallery
