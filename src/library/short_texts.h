#pragma once

#include <optional>

#include <QString>

#include "library/cancel_flag.h"
#include "library/sqlite_connection.h"

namespace orvane::library {

// The texts of one and two characters found in the lower-cased names and folders, each with the
// number of rows whose name or folder holds it: the count of a search too short for the trigram
// index, without reading every row. The texts of three characters that many rows hold are
// counted too: the trigram index finds their rows, but would read every one to count them. They are
// counted on a worker thread and stay valid while no row is added, removed, renamed or moved (a
// counter kept by triggers, whoever writes), or while the rows changed since are few enough to be
// logged (image_text_log) and counted apart.
class ShortTexts {
  public:
    // The longest text, in characters, that the counts cover.
    static constexpr int LONGEST = 2;

    struct Count {
        qint64 rows = 0;
        // For a text held by few rows: a query of the trigram index that finds exactly those
        // rows (every trigram of the catalogue that holds the text) when they were counted;
        // else empty.
        QString trigrams;
        // Rows changed since the counting (their ids are in image_text_log): the trigrams may
        // miss those of them that hold the text.
        bool rows_changed = false;
    };

    // The rows whose lower-cased name or folder holds `text` (already lower-cased, one to three
    // characters), from the counts and the changes logged since; nothing when there are no counts,
    // changes were made that the log does not hold, or `text` has three characters and was not
    // held by many rows when counted.
    static std::optional<Count> rows_holding(Connection& db, const QString& text);

    // Counts the texts again when rows changed since they were last counted. Reads every name
    // and folder (about a second per million rows); a set cancel flag stops it, leaving the
    // counts as they were.
    static void refresh(Connection& db, const CancelFlag& cancel = {});

    // Once the log of changes holds at least this many entries, keep_up takes them into the
    // counts: well before the log's limit (16,384), past which the counts go unused until the
    // next counting, and while the log costs a short search little.
    static constexpr qint64 KEEP_UP_ENTRIES = 4096;

    // Takes the changes logged since the counting into the counts and empties the log, when the
    // log holds every one of them and at least `entries` entries: the counts a new counting
    // would give, at the cost of the changed rows alone. Meant for the open write transaction of
    // a writer of many rows (the scanner's batches), so that the counts stay usable all through
    // a first scan. Changes that cannot be read the way the counting reads them are left to the
    // next counting.
    static void keep_up(Connection& db, qint64 entries = KEEP_UP_ENTRIES);
};

}  // namespace orvane::library
