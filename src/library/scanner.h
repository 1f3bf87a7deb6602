#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "library/background_task.h"
#include "library/cancel_flag.h"
#include "library/folder_rows.h"
#include "library/library.h"
#include "library/photo_metadata.h"
#include "library/program_folders.h"

namespace orvane::library {

struct ListedFile;

// Rows and placeholder stamps are written and committed in groups of this size.
inline constexpr int BATCH_SIZE = 250;
// Most threads that read the metadata of a batch's new and changed files, the scan's own among
// them (one per processor core up to this).
inline constexpr int METADATA_THREADS = 8;
// Progress is reported at most this often.
inline constexpr std::chrono::milliseconds SCAN_PROGRESS_INTERVAL{250};

// One scan of Library::scan: registers the roots, walks them depth first without following links,
// writes a row for every supported file and forgets the rows of files and folders that are gone.
// A FolderLister reads the folders on a thread of its own; this object, on the caller's thread,
// owns the one connection and does every write. Lives for one call.
class Scanner {
  public:
    Scanner(const Library& library, CancelFlag cancel, ScanProgress progress,
            ScanIndexing indexing = ScanIndexing::SetAsideWhenWorthIt);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;
    ScanResult run(const QStringList& roots);

  private:
    // A row to write in full through UPSERT_IMAGE.
    struct PendingRow {
        QString path;
        QString folder;
        QString name;
        QString ext;
        qint64 size;
        qint64 mtime;
        PhotoMetadata metadata;
        std::optional<qint64> sidecar_size;
        std::optional<qint64> sidecar_mtime;
        // The file is as its row holds it, but its tags are to be read (a row of an older
        // version, or a sidecar that changed): only the tags are written, through UPDATE_TAGS.
        bool tags_only = false;
        bool new_row = false;  // no row held the path: no keywords to clear
        QString sidecar{};     // the XMP sidecar read with the file, empty when none
    };
    // What one write transaction holds: rows, stamps of unchanged rows and of placeholders, and
    // the folders whose listing ended complete, whose vanished files go once their rows are in.
    struct Writes {
        std::vector<PendingRow> rows;
        QStringList unchanged;
        QStringList placeholders;
        QStringList complete_folders;
        bool empty() const;
        bool needs_reading() const;
    };
    struct Statements;

    bool cancelled() const { return is_cancelled(cancel_); }
    QStringList register_roots(const QStringList& roots);
    void walk(const QString& root);
    void begin_folder(const QString& folder);
    void load_known_rows();
    // Writes what is pending for the folder; a complete listing also removes its vanished files.
    void end_folder(bool complete);
    enum class FileOutcome { Catalogued, Placeholder };
    FileOutcome handle_file(const ListedFile& file);
    void clean_up(const QString& root);
    // Closes the writes gathered so far. Their rows' metadata is read on METADATA_THREADS threads
    // in the background while the previous writes, read already, are written: the writes go to
    // the catalogue one flush late, in order.
    void flush();
    // Flushes and writes everything, so that the catalogue holds what the walk has seen.
    void drain();
    // Writes and commits one transaction; when the scan has added enough rows (ScanIndexes), it
    // first sets the catalogue's indexes aside.
    void write(Writes& writes);
    // Builds what write() set aside, whether the scan ended, was cancelled or failed.
    void build_set_aside();
    void report(const QString& folder);
    void report_if_due(const QString& folder);

    const Library& library_;
    CancelFlag cancel_;
    ScanProgress progress_;
    ScanIndexing indexing_;
    QString stamp_;
    qint64 count_ = 0;
    qint64 errors_ = 0;
    std::chrono::steady_clock::time_point last_report_;
    ProgramCache cache_;
    // What the walk has gathered since the last flush. In its `unchanged` are files whose rows
    // hold what the disk holds: only their stamp is written.
    Writes open_;
    QString folder_;    // the folder being listed
    FolderRows known_;  // the catalogue's rows of that folder
    bool known_loaded_ = false;
    qint64 rows_before_ = 0;  // the catalogue's rows when the scan began
    qint64 rows_added_ = 0;   // rows of files that had none, written or pending
    bool set_aside_ = false;  // whether the indexes are set aside (ScanIndexes)
    std::optional<Connection> db_;
    std::unique_ptr<Statements> statements_;
    std::optional<Writes> reading_;  // writes whose metadata is being read
    BackgroundTask reader_;          // reads it; destroyed (waited for) first
};

}  // namespace orvane::library
