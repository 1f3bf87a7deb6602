#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "library/cancel_flag.h"
#include "library/library.h"
#include "library/photo_metadata.h"
#include "library/program_folders.h"

namespace orvane::library {

class DirectoryListing;
struct DirectoryEntry;

// Rows and placeholder stamps are written and committed in groups of this size.
inline constexpr int BATCH_SIZE = 250;
// Progress is reported at most this often.
inline constexpr std::chrono::milliseconds SCAN_PROGRESS_INTERVAL{250};

// One scan of Library::scan: registers the roots, walks them depth first without following links,
// writes a row for every supported file and forgets the rows of files and folders that are gone.
// Lives for one call.
class Scanner {
  public:
    Scanner(const Library& library, CancelFlag cancel, ScanProgress progress);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;
    ScanResult run(const QStringList& roots);

  private:
    // A row to write: in full through UPSERT_IMAGE, or, for a file that has not changed since its
    // row was written (`unchanged_rowid` set), only its new stamp.
    struct PendingRow {
        std::optional<qint64> unchanged_rowid;
        QString path;
        QString folder;
        QString name;
        QString ext;
        qint64 size;
        qint64 mtime;
        PhotoMetadata metadata;
    };
    struct Statements;
    // What the catalogue holds of one file of the folder being listed.
    struct KnownRow {
        qint64 rowid;
        QString name;
        qint64 size;
        qint64 mtime;
        bool metadata_read;
        PhotoMetadata metadata;
    };

    bool cancelled() const { return is_cancelled(cancel_); }
    QStringList register_roots(const QStringList& roots);
    void walk(const QString& root);
    // Lists one folder, pushing its subfolders; returns whether every entry was handled.
    bool list_folder(const QString& folder, std::vector<QString>& stack);
    enum class FileOutcome { Catalogued, Placeholder, Skipped, Failed };
    FileOutcome handle_file(const QString& folder, const DirectoryListing& listing,
                            const DirectoryEntry& entry);
    void clean_up(const QString& root);
    void flush();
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
    QHash<QString, KnownRow> known_;  // rows of the folder being listed, by path
    QStringList placeholders_;
    std::optional<Connection> db_;
    std::unique_ptr<Statements> statements_;
};

}  // namespace orvane::library
