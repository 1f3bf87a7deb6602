#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "gallery/batch_job.h"
#include "library/cancel_flag.h"

class QMenu;
class QThreadPool;
class QWidget;

namespace orvane::library {
class Library;
}

namespace orvane::gallery {

class BatchBar;
class PhotoGrid;
class Signals;

// What the batch actions reach: the catalogue (null while it is not open), the pool their jobs
// run on, the questions they ask (the trash's one question, the folder of a copy or move), the
// account of failures, the trash, and whether a scan keeps the files busy. Tests replace the
// dialogs.
struct BatchServices {
    std::function<std::shared_ptr<const library::Library>()> catalogue;
    QThreadPool* pool = nullptr;
    std::function<bool(QWidget* parent, const QString& question)> confirm;
    // The folder of a copy or move (empty when none was chosen), asked for from `start`.
    std::function<QString(QWidget* parent, const QString& title, const QString& start)>
        choose_folder;
    std::function<void(QWidget* parent, const BatchOutcome& outcome, const QString& folder)> report;
    platform::TrashMover mover = platform::move_to_trash;
    std::function<bool()> scanning;
    // Ratings and keywords: whether they go into the XMP file beside each photo (the setting
    // "arquivo .xmp ao lado"), the writer (empty: the codec module's), and the keywords the user
    // adds or takes off (nothing when the dialog was cancelled).
    std::function<bool()> tags_to_sidecar;
    TagWriter write_tags;
    std::function<std::optional<BatchRequest>(QWidget* parent, qsizetype photos,
                                              const QStringList& suggestions)>
        ask_keywords;
};

// The actions over the grid's selected cards: favourite, rating, keywords, trash, copy and move to
// a folder. Each
// runs as one job on a thread of its own beside the pool's two, reporting progress to the bar,
// and ends with a sentence for the status line and, when photos failed, their account.
class BatchActions : public QObject {
    Q_OBJECT

  public:
    // carrier_owner outlives every job (the pool's owner waits for it).
    BatchActions(PhotoGrid* grid, BatchBar* bar, BatchServices services, QObject* carrier_owner);

    void favorite();
    // -1 rejected, 0 none, 1 to 5 stars, written into each photo or its sidecar.
    void rate(int rating);
    void edit_keywords();
    void trash();
    void copy_to_folder();
    void move_to_folder();
    // Starts a batch over the given request; false when one runs or none can start.
    bool start(const BatchRequest& request);
    // The batch in hand stops after the photo it is on.
    void cancel();
    // The selection's entries of a card's menu.
    void fill_menu(QMenu* menu);

    bool running() const { return running_; }
    // The dialogs and the trash they use; tests replace them.
    BatchServices& services() { return services_; }
    // The trash's question for a number of photos: "Mandar 12 fotos para a lixeira?".
    static QString trash_question(qsizetype count);

  signals:
    void statusChanged(const QString& text);
    // Rows changed: the page is asked for again.
    void catalogueChanged();
    void finished(const orvane::gallery::BatchOutcome& outcome);
    // From the job's thread.
    void progressed(qint64 handled, qint64 total);

  private:
    QStringList selected_paths() const;
    void transfer_to_folder(BatchKind kind);
    void ended(const QVariant& value);
    void failed(const QString& message);

    PhotoGrid* grid_;
    BatchBar* bar_;
    BatchServices services_;
    Signals* signals_;
    library::CancelFlag cancel_ = library::make_cancel_flag();
    bool running_ = false;
    BatchRequest request_;
};

}  // namespace orvane::gallery
