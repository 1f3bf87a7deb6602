#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "library/cancel_flag.h"
#include "library/folder_rows.h"
#include "library/library.h"
#include "library/photo_metadata.h"
#include "library/program_folders.h"

namespace orvane::library {

struct ListedFile;

// Rows and placeholder stamps are written and committed in groups of this size.
inline constexpr int BATCH_SIZE = 250;
// Progress is reported at most this often.
inline constexpr std::chrono::milliseconds SCAN_PROGRESS_INTERVAL{250};

// One scan of Library::scan: registers the roots, walks them depth first without following links,
// writes a row for every supported file and forgets the rows of files and folders that are gone.
// A FolderLister reads the folders on a thread of its own; this object, on the caller's thread,
// owns the one connection and does every write. Lives for one call.
class Scanner {
  public:
    Scanner(const Library& library, CancelFlag cancel, ScanProgress progress);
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
    // Writes the pending rows and stamps in one transaction and commits it.
    void flush();
    // Writes the pending rows and stamps inside the open write transaction.
    void write_pending();
    void report(const QString& folder);
    void report_if_due(const QString& folder);

    const Library& library_;
    CancelFlag cancel_;
    ScanProgress progress_;
    QString stamp_;
    qint64 count_ = 0;
    qint64 errors_ = 0;
    std::chrono::steady_clock::time_point last_report_;
    ProgramCache cache_;
    std::vector<PendingRow> batch_;
    // Files of `folder_` whose rows hold what the disk holds: only their stamp is written.
    QStringList unchanged_;
    QString folder_;    // the folder being listed
    FolderRows known_;  // the catalogue's rows of that folder
    bool known_loaded_ = false;
    QStringList placeholders_;
    std::optional<Connection> db_;
    std::unique_ptr<Statements> statements_;
};

}  // namespace orvane::library
