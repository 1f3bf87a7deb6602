#pragma once

#include "library/cancel_flag.h"
#include "library/sqlite_connection.h"

namespace orvane::library {

// The trigram index of the lower-cased names and folders (image_text), which finds the rows
// holding a text of three characters or more. Its entries are tied to row ids, which SQLite does
// not keep when a damaged file is repaired by copying its rows into a new one, nor when another
// program replaces a row; so it is checked against the rows at each opening. It is built in
// batches, each a short write transaction, so that other writers (a favourite clicked during a
// first scan) wait for one batch at most.
class SearchIndex {
  public:
    // Rows added per batch of a build (about 50 ms each in a release build).
    static constexpr qint64 BATCH_ROWS = 2000;
    // Time left free between batches for writers waiting for the lock; they try again every
    // millisecond (see Connection).
    static constexpr int REST_MS = 5;

    // Whether the catalogue has the complete index.
    static bool present(Connection& db);

    // Builds the index when it is missing, going on with a build left unfinished. A catalogue
    // whose SQLite lacks FTS5 is left without it. A set cancel flag (through the connection's
    // interruption) stops the build after the last batch committed; the next build goes on
    // from there.
    static void build(Connection& db, const CancelFlag& cancel = {});

    // Whether the index, or the part of an unfinished build made so far, holds as many rows as
    // the catalogue holds up to that point, and finds a sample of them, spread over the row ids,
    // by their names or folders under their own ids. True when there is no index.
    static bool agrees(Connection& db);

    // Drops the index and any unfinished build, with the short texts' counts, whose log of
    // changes is tied to the same row ids; the next build makes them again.
    static void drop(Connection& db);

  private:
    // Adds the next batch of rows to the unfinished build, finishing it when no row is left;
    // returns whether the build is complete.
    static bool add_batch(Connection& db);
};

}  // namespace orvane::library
