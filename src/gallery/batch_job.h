#pragma once

#include <functional>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include "decoders/metadata/tag_edit.h"
#include "library/cancel_flag.h"
#include "platform/trash_batch.h"

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

enum class BatchKind { Favorite, Unfavorite, Trash, Copy, Move, Rate, AddKeywords, RemoveKeywords };

// What the user asked for: an action over the selected photos (and the folder of a copy or move,
// the rating or the keywords of a change of tags).
struct BatchRequest {
    BatchKind kind = BatchKind::Favorite;
    QStringList paths;
    QString folder;
    int rating = 0;  // -1 rejected, 0 none, 1 to 5 stars
    QStringList keywords{};
    bool to_sidecar = false;  // tags into the XMP file beside each photo, never into the photo
};

struct BatchFailure {
    QString path;
    QString reason;
};

// What a batch did: how many photos it went through and how many it changed, each photo that
// failed with its reason, and what the catalogue could not take in.
struct BatchOutcome {
    BatchKind kind = BatchKind::Favorite;
    qint64 total = 0;
    qint64 handled = 0;  // photos gone through, failures included
    qint64 done = 0;     // photos changed
    QList<BatchFailure> failed;
    bool cancelled = false;
    bool catalogue_changed = false;
    QString catalogue_error;  // the files changed, but the catalogue follows at the next scan
};

// Writes a photo's tags (the codec module's writer when empty).
using TagWriter =
    std::function<decoders::TagWriteResult(const QString& path, const decoders::TagEdit& edit)>;

// (photos gone through, photos in the batch), at most every few milliseconds.
using BatchProgress = std::function<void(qint64 handled, qint64 total)>;

// The catalogue takes in the photos moved, copied or trashed in groups of this size, so that a
// cancelled or failing batch leaves it right for the photos done.
inline constexpr int BATCH_CATALOGUE_STEP = 100;

// Runs a batch photo by photo, going on past the ones that fail, until done or cancelled (the
// photo in hand is finished first). The catalogue follows: favourites set, trashed rows
// forgotten, moved rows moved and copies catalogued (Library::follow_moves, add_copies), and
// the rating and keywords each photo holds once its tags were written. Runs on any thread;
// never throws.
BatchOutcome run_batch(const BatchRequest& request, const library::Library& catalogue,
                       const library::CancelFlag& cancel = {}, const BatchProgress& progress = {},
                       const platform::TrashMover& mover = platform::move_to_trash,
                       const TagWriter& write_tags = {});

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::BatchOutcome)
