#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QList>

#include "gallery/keep_rule.h"
#include "gallery/thumbnail_cache.h"
#include "library/similar_result.h"
#include "platform/trash_batch.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QThreadPool;
class QVBoxLayout;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class Signals;

// Groups whose facts are read and shown at a time.
inline constexpr int REVIEW_SLICE = 20;

// What the review reaches: the catalogue and the pool its jobs run on, the card thumbnails, the
// one question asked before a batch goes to the trash, and who hears that the catalogue changed.
struct ReviewServices {
    std::shared_ptr<const library::Library> catalogue;
    QThreadPool* pool = nullptr;
    ThumbnailCache cache{QString()};
    ThumbnailMaker maker;
    std::function<bool(QWidget* parent, const QString& question)> confirm;
    platform::TrashMover mover = platform::move_to_trash;
    std::function<void()> catalogue_changed;
};

// The review of similar photos: each group side by side, with each photo's thumbnail, size,
// dimensions, date, folder and sharpness, the one to keep pre-marked by the keep rule. "Mandar as
// outras para a lixeira" sends the unmarked photos of the groups shown to the system trash after
// one question, and the catalogue forgets them; files that cannot go are named and stay.
// The facts of each slice of groups and the batch are read and done on the pool.
class SimilarReview : public QDialog {
    Q_OBJECT

  public:
    // carrier_owner outlives every job (the pool's owner waits for it).
    SimilarReview(const library::SimilarResult& result, int distance, ReviewServices services,
                  QObject* carrier_owner, QWidget* parent = nullptr);

    // The heading: "3 grupos de fotos parecidas entre 120 fotos comparadas…".
    static QString summary(const library::SimilarResult& result, int distance);
    // The unmarked photos of the groups shown that have a marked one beside them.
    QStringList photos_to_trash() const;
    // Asks once, then sends photos_to_trash() to the trash on the pool.
    void trash_others();
    void load_more();

    QLabel* heading = nullptr;
    QLabel* status = nullptr;
    QPushButton* trash_button = nullptr;
    QPushButton* more_button = nullptr;
    bool loading = false;
    bool trashing = false;

    struct Card {
        PhotoFacts facts;
        QWidget* frame = nullptr;
        QCheckBox* keep = nullptr;
    };
    // The groups shown, as cards.
    QList<QList<Card>> shown;

  signals:
    // A slice arrived or a batch ended (status holds its outcome).
    void settled();

  private:
    void add_groups(const QVariant& value);
    void trashed(const QVariant& value);
    void failed(const QString& message);
    QWidget* card_of(const PhotoFacts& facts, bool keep, QCheckBox*& check);
    void update_buttons();

    library::SimilarResult result_;
    ReviewServices services_;
    int next_ = 0;
    QVBoxLayout* groups_layout_ = nullptr;
    QList<QLabel*> titles_;  // one per group shown
    Signals* facts_signals_;
    Signals* trash_signals_;
};

}  // namespace orvane::gallery
