#pragma once

#include <QtGlobal>

#include "library/cancel_flag.h"
#include "library/sqlite_connection.h"

namespace orvane::library {

// The indexes of `images` that a scan writing many new rows sets aside while it writes them: each
// row added would otherwise update every ordinary index, the trigram index and the short texts'
// log, which together cost the first scan most of its time. Building them once over the finished
// rows costs far less. Only the folder index stays: the scan itself looks its rows up by folder.
//
// The definitions of the indexes set aside are kept in a table of their own (image_index_aside)
// until they are built again, so that a scan that never finishes (a crash, a power loss) leaves
// them to the next build of missing indexes, including those this code does not know by name.
// Queries give the same results meanwhile, only more slowly: a query that finds no index reads
// the table, and a search without the trigram index or the counts reads every name.
class ScanIndexes {
  public:
    // Whether a scan that has added `rows_added` rows to a catalogue that held `rows_before` when
    // it began should set the indexes aside: once it has added more rows than were there, the
    // build at its end reads fewer than twice the rows that it spared the upkeep of, so the
    // saving outweighs the build whatever the catalogue's size, and a scan of a large catalogue
    // that adds a few files keeps its indexes.
    static bool worth_setting_aside(qint64 rows_before, qint64 rows_added);

    // In one write transaction of its own: records the definition of every index of `images` but
    // the folder index, drops them, and drops the trigram index with the short texts' counts.
    static void set_aside(Connection& db);

    // Builds the indexes recorded aside that do not exist again and forgets their records, each in
    // a transaction of its own, then drops the table of records. Does nothing when none is
    // recorded; a set cancel flag stops it before its next index. Callers build the trigram
    // index and the counts after it as they do for a catalogue that lacks them.
    static void build_recorded(Connection& db, const CancelFlag& cancel = {});

    // Whether indexes are recorded aside.
    static bool any_aside(Connection& db);
};

}  // namespace orvane::library
