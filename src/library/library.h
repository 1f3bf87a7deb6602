#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "library/cancel_flag.h"
#include "library/count_cache.h"
#include "library/duplicate_result.h"
#include "library/page_marks.h"
#include "library/path_forms.h"
#include "library/query_options.h"
#include "library/similar_result.h"
#include "library/sqlite_connection.h"
#include "library/statistics.h"

namespace orvane::library {

// The oldest SQLite that has everything the catalogue uses (as sqlite3_libversion_number counts).
inline constexpr int MIN_SQLITE_VERSION = 3037000;

// How long an operation waits for a locked database before it fails.
inline constexpr int BUSY_TIMEOUT_MS = 15000;

// A catalogue of at most this many rows gets its missing indexes when it is opened (well under
// a second); a larger one when it is next scanned, on the scan's thread.
inline constexpr qint64 INDEXES_AT_OPENING_ROWS = 20000;

struct ScanResult {
    qint64 count = 0;   // files catalogued (written) by the scan
    qint64 errors = 0;  // refused roots, unreadable entries and folders
};

// The photo catalogue: one SQLite file. Keeps only the file's path and opens a fresh connection
// for every operation, so any thread may call any member. Database failures throw DatabaseError
// with SQLite's message.
class Library {
  public:
    // Opens or creates the catalogue, creating missing parent folders and adding the columns that
    // older catalogues lack. Its operations wait up to `busy_timeout_ms` for a locked database.
    explicit Library(const QString& path, int busy_timeout_ms = BUSY_TIMEOUT_MS);

    // The database file; its side files are path + "-wal" and path + "-shm".
    const QString& path() const { return path_; }

    // A connection for one operation (the busy timeout, one write transaction).
    Connection connect() const;

    // Source roots in code-point order.
    QStringList roots() const;
    // Sets or clears one row's favourite flag; a path without a row changes nothing.
    void favorite(const QString& path, bool value) const;
    void favorite_many(const QStringList& paths, bool value) const;
    Statistics statistics() const;
    // Forgets one source and the rows that no other source covers; returns the rows removed.
    qint64 remove_root(const QString& root) const;

    // Makes the given folders the complete list of sources and forgets rows outside them or
    // inside program folders. Throws SourcesRefusedError when none is left or one is a drive or
    // a program folder. A set cancel flag returns an empty list and changes nothing.
    QStringList configure_sources(const QStringList& roots, const CancelFlag& cancel = {}) const;
    // Registers and walks the roots, bringing their rows up to date.
    ScanResult scan(const QStringList& roots, const CancelFlag& cancel = {},
                    const ScanProgress& progress = {}) const;

    // One page of the filtered, ordered catalogue and the number of matching rows. Throws
    // DateParseError for a bound that is not a date and OrderLookupError for an unknown order.
    QueryPage query(const QueryOptions& options = {}) const;
    // Groups of catalogued files with identical contents.
    DuplicateResult find_duplicates(const CancelFlag& cancel = {},
                                    const DuplicateProgress& progress = {}) const;

    // The catalogued photos that look like the one at `path` (fingerprints within `distance`
    // bits, HashIndex::MAX_DISTANCE at most), nearest first, the photo itself left out; nothing
    // when the photo has no fingerprint yet, or when `cancel` is set before the look-up ends.
    std::vector<SimilarPhoto> similar_to(const QString& path, int distance,
                                         const CancelFlag& cancel = {}) const;
    // Every group of photos that look alike (chains of fingerprints within `distance` bits),
    // largest first, then by first path; among the rows `within` keeps when it is given (its
    // order and page are not used), the whole catalogue otherwise. `progress` gets (done, total)
    // parts of the comparison; a set cancel flag ends the search with the groups found so far
    // and `cancelled` set. Throws as query() does for filters it refuses.
    SimilarResult similar_groups(int distance, const CancelFlag& cancel = {},
                                 const DuplicateProgress& progress = {},
                                 const std::optional<QueryOptions>& within = {}) const;

    // Ratings and keywords, for the rows of files whose tags were just written (the files
    // themselves are not touched here). Paths without a row change nothing.
    // Sets the rating of every path: -1 rejected, 0 none, 1 to 5 stars; throws
    // std::invalid_argument for another value.
    void set_rating(const QStringList& paths, int rating) const;
    // Makes `keywords` the photo's whole list of keywords.
    void set_keywords(const QString& path, const QStringList& keywords) const;
    void add_keywords(const QStringList& paths, const QStringList& keywords) const;
    void remove_keywords(const QStringList& paths, const QStringList& keywords) const;
    // The photo's keywords in the order of their first use in the catalogue.
    QStringList keywords_of(const QString& path) const;
    // Keywords starting with `prefix` (any letter case of ASCII), most used first, then in text
    // order; at most `limit`. Keywords no photo holds any longer are left out.
    QStringList keyword_suggestions(const QString& prefix, int limit) const;
    // The cameras or lenses of the catalogue (`column` "camera" or "lens"), most photos first.
    QStringList tag_values(const QString& column, int limit = 200) const;

    // The catalogue rows of the given paths, in the order given; paths without a row are left out.
    QList<CatalogueRow> rows_of(const QStringList& paths) const;
    // Forgets the rows of the given paths (files that went to the trash, say); the files
    // themselves are not touched. Returns the rows removed.
    qint64 forget(const QStringList& paths) const;

    // Builds the indexes that the catalogue lacks, each in its own transaction, and counts the
    // short texts of names and folders when rows changed since; scan() calls it first. Until they
    // exist, queries give the same results, only more slowly. A set cancel flag stops the build at
    // its next step, leaving the index being built absent.
    void build_indexes(const CancelFlag& cancel = {}) const;

    // Whether the catalogue has its trigram index of names and folders.
    static bool has_search_index(Connection& db);
    static bool has_table(Connection& db, const char* name);

  private:
    void open();
    // Counts the short texts of names and folders again when rows changed since (ShortTexts);
    // a failure is logged, not thrown.
    void count_short_texts(const CancelFlag& cancel = {}) const;
    static void create_missing_indexes(Connection& db, const CancelFlag& cancel = {});
    QString path_;
    int busy_timeout_ms_ = BUSY_TIMEOUT_MS;
    // Shared by copies: they read the same catalogue.
    std::shared_ptr<CountCache> counts_ = std::make_shared<CountCache>();
    std::shared_ptr<PageMarks> marks_ = std::make_shared<PageMarks>();
};

}  // namespace orvane::library
