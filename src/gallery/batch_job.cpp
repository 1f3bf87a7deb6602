/*
 * Runs a batch request over its paths one at a time on the calling thread. Each photo's file side
 * (a tag write, a trash, a copy or move) happens at once, while the catalogue side queues in
 * CatalogueSteps and is written every BATCH_CATALOGUE_STEP photos and once more at the end.
 * Favourite and unfavourite skip the loop and go to the catalogue in one call. Progress is
 * reported at most once per PROGRESS_INTERVAL, plus a final report. Per-photo failures go into the
 * outcome's list, catalogue failures into catalogue_error.
 */
#include "gallery/batch_job.h"

#include <chrono>
#include <exception>
#include <map>

#include "decoders/codec_module.h"
#include "gallery/file_transfer.h"
#include "library/library.h"

namespace orvane::gallery {

namespace {

constexpr std::chrono::milliseconds PROGRESS_INTERVAL{100};

// Rethrows the captured exception to read its message; anything not derived from std::exception
// gets a fixed text.
QString failure_text(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("falha desconhecida");
    }
}

// The catalogue's side of the photos done since the last step.
class CatalogueSteps {
  public:
    // Keeps references only: the catalogue and outcome must outlive these steps, as run_batch's
    // locals do.
    CatalogueSteps(const library::Library& catalogue, BatchOutcome& outcome)
        : catalogue_(catalogue), outcome_(outcome) {}

    void trashed(const QString& path) {
        trashed_ << path;
        // E.g. the 100th trashed path triggers a write of all 100.
        if (trashed_.size() >= BATCH_CATALOGUE_STEP) flush();
    }
    void tagged(const QString& path, const decoders::StoredTags& stored) {
        tagged_.append({path, stored});
        if (tagged_.size() >= BATCH_CATALOGUE_STEP) flush();
    }
    void changed(const library::PathChange& change) {
        changes_ << change;
        if (changes_.size() >= BATCH_CATALOGUE_STEP) flush();
    }
    // Writes whatever is queued and counts the rows. Any exception becomes catalogue_error,
    // replacing an earlier one, and the queues are cleared either way, so a failed group is not
    // tried again.
    void flush() {
        try {
            qint64 rows = 0;
            if (!trashed_.isEmpty()) rows += catalogue_.forget(trashed_);
            if (!tagged_.isEmpty()) {
                // What each photo holds now, whatever it held before: one write per rating.
                std::map<int, QStringList> by_rating;
                // Photos now rated 3, 3 and 5 give two set_rating calls: one with two paths, one
                // with one.
                for (const auto& [path, stored] : tagged_) by_rating[stored.rating] << path;
                for (const auto& [rating, paths] : by_rating) catalogue_.set_rating(paths, rating);
                for (const auto& [path, stored] : tagged_)
                    catalogue_.set_keywords(path, stored.keywords);
                // Counts photos tagged, not rows the catalogue reports.
                rows += tagged_.size();
            }
            if (!changes_.isEmpty())
                rows += outcome_.kind == BatchKind::Move ? catalogue_.follow_moves(changes_)
                                                         : catalogue_.add_copies(changes_);
            // A move out of the sources forgets rows without counting them as moved.
            if (rows > 0 || outcome_.kind == BatchKind::Move) outcome_.catalogue_changed = true;
        } catch (...) {
            outcome_.catalogue_error = failure_text(std::current_exception());
        }
        trashed_.clear();
        tagged_.clear();
        changes_.clear();
    }

  private:
    const library::Library& catalogue_;
    BatchOutcome& outcome_;
    QStringList trashed_;
    QList<std::pair<QString, decoders::StoredTags>> tagged_;
    QList<library::PathChange> changes_;
};

}  // namespace

namespace {

bool changes_tags(BatchKind kind) {
    return kind == BatchKind::Rate || kind == BatchKind::AddKeywords ||
           kind == BatchKind::RemoveKeywords;
}

// Rate carries only the rating; both keyword kinds carry the list and whether it is added or
// removed.
decoders::TagEdit tag_edit_of(const BatchRequest& request) {
    decoders::TagEdit edit;
    edit.to_sidecar = request.to_sidecar;
    if (request.kind == BatchKind::Rate) {
        edit.rating = request.rating;
    } else {
        edit.keyword_change = request.kind == BatchKind::AddKeywords
                                  ? decoders::KeywordChange::Add
                                  : decoders::KeywordChange::Remove;
        edit.keywords = request.keywords;
    }
    return edit;
}

}  // namespace

BatchOutcome run_batch(const BatchRequest& request, const library::Library& catalogue,
                       const library::CancelFlag& cancel, const BatchProgress& progress,
                       const platform::TrashMover& mover, const TagWriter& write_tags) {
    BatchOutcome outcome;
    outcome.kind = request.kind;
    outcome.total = request.paths.size();
    if (request.kind == BatchKind::Favorite || request.kind == BatchKind::Unfavorite) {
        // One transaction: every photo or none.
        try {
            // On failure no photo counts as done and every path is listed with the same reason;
            // handled still reaches total.
            catalogue.favorite_many(request.paths, request.kind == BatchKind::Favorite);
            outcome.handled = outcome.done = outcome.total;
            outcome.catalogue_changed = true;
        } catch (...) {
            const QString reason = failure_text(std::current_exception());
            for (const QString& path : request.paths) outcome.failed.append({path, reason});
            outcome.handled = outcome.total;
        }
        if (progress) progress(outcome.handled, outcome.total);
        return outcome;
    }

    CatalogueSteps steps(catalogue, outcome);
    // Starting one interval back lets the first photo report at once.
    auto last_report = std::chrono::steady_clock::now() - PROGRESS_INTERVAL;
    for (const QString& path : request.paths) {
        // Checked before each photo, so the photo in hand always finishes; handled then tells how
        // far the batch got.
        if (library::is_cancelled(cancel)) {
            outcome.cancelled = true;
            break;
        }
        if (changes_tags(request.kind)) {
            const decoders::TagEdit edit = tag_edit_of(request);
            const decoders::TagWriteResult written =
                write_tags ? write_tags(path, edit)
                           : decoders::codec_module().write_tags(path, edit);
            if (written.ok) {
                ++outcome.done;
                steps.tagged(path, written.stored);
            } else {
                outcome.failed.append({path, written.error});
            }
        } else if (request.kind == BatchKind::Trash) {
            // One path per call; only paths the trash reports as moved count as done and are
            // forgotten by the catalogue.
            const platform::TrashOutcome trashed = platform::move_all_to_trash({path}, mover);
            for (const platform::TrashFailure& failure : trashed.failed)
                outcome.failed.append({failure.path, failure.reason});
            for (const QString& gone : trashed.moved) {
                ++outcome.done;
                steps.trashed(gone);
            }
        } else {
            const Transfer moved =
                transfer(path, request.folder,
                         request.kind == BatchKind::Move ? TransferMode::Move : TransferMode::Copy);
            if (!moved.error.isEmpty()) {
                outcome.failed.append({path, moved.error});
            } else if (!moved.unchanged) {
                ++outcome.done;
                steps.changed({path, moved.destination});
            }
            // Sidecar errors are listed even when the photo itself went through, so one path can
            // be both done and failed.
            for (const QString& error : moved.sidecar_errors)
                outcome.failed.append({path, QStringLiteral("arquivo lateral ") + error});
        }
        ++outcome.handled;
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - last_report >= PROGRESS_INTERVAL) {
            last_report = now;
            progress(outcome.handled, outcome.total);
        }
    }
    // Writes the remainder: 250 trashed photos flush at 100 and 200, then the last 50 here.
    steps.flush();
    if (progress) progress(outcome.handled, outcome.total);
    return outcome;
}

}  // namespace orvane::gallery
