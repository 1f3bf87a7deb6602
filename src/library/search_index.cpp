#include "library/search_index.h"

#include <chrono>
#include <limits>
#include <thread>

#include "library/library.h"
#include "library/library_error.h"
#include "library/query_filters.h"
#include "library/schema.h"

namespace orvane::library {
namespace {

// How many rows of the sample agrees() looks up.
constexpr int SAMPLE_ROWS = 16;

// While the index is built its segments are not merged batch by batch, which would rewrite the
// growing index at every batch (half of a build's time); FTS5 still merges them once a level
// holds too many, and the finished index merges as usual again (4 is FTS5's default).
constexpr const char* BUILD_WITHOUT_MERGES =
    "INSERT INTO image_text_build(image_text_build,rank) VALUES('automerge',0)";
constexpr const char* MERGES_AS_USUAL =
    "INSERT INTO image_text(image_text,rank) VALUES('automerge',4)";

qint64 built_up_to(Connection& db) {
    return single_integer(db, QStringLiteral("SELECT upto FROM image_text_build_state"));
}

// Whether `table` finds the row `row` by `text` (lower-cased, three characters or more).
bool finds(Connection& db, const QString& table, qint64 row, const QString& text) {
    const QString phrase = u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    Statement find =
        db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %1 MATCH ? AND rowid=?").arg(table));
    find.bind(1, phrase).bind(2, row);
    return find.step();
}

}  // namespace

bool SearchIndex::present(Connection& db) {
    return Library::has_table(db, SEARCH_INDEX_TABLE);
}

void SearchIndex::build(Connection& db, const CancelFlag& cancel) {
    if (present(db)) {
        // A build left unfinished while code that does not know it built the whole index.
        if (Library::has_table(db, SEARCH_BUILD_TABLE)) {
            db.begin_write();
            db.execute(SEARCH_BUILD_DROP);
            db.commit();
        }
        return;
    }
    if (!Library::has_table(db, SEARCH_BUILD_TABLE)) {
        db.begin_write();
        try {
            db.execute(SEARCH_BUILD);
            db.execute(BUILD_WITHOUT_MERGES);
            db.commit();
        } catch (const DatabaseError& error) {
            if (db.in_transaction()) db.execute("ROLLBACK");
            // An SQLite without FTS5 leaves the catalogue without the index, and the search
            // then reads every row.
            if (QString::fromUtf8(error.what()).startsWith(QStringLiteral("no such"))) return;
            throw;
        }
    }
    while (!add_batch(db)) {
        if (is_cancelled(cancel)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(REST_MS));
    }
}

bool SearchIndex::add_batch(Connection& db) {
    db.begin_write();
    if (present(db)) {
        // Code that does not know the build made the whole index meanwhile.
        db.execute(SEARCH_BUILD_DROP);
        db.commit();
        return true;
    }
    const qint64 from = built_up_to(db);
    const qint64 to = single_integer(
        db,
        QStringLiteral("SELECT coalesce(max(rowid),?1) FROM (SELECT rowid FROM images WHERE "
                       "rowid>?1 ORDER BY rowid LIMIT ?2)"),
        {from, BATCH_ROWS});
    if (to > from) {
        Statement fill = db.prepare(
            "INSERT INTO image_text_build(rowid,name,folder) "
            "SELECT rowid,lower(name),lower(folder) FROM images WHERE rowid>? AND rowid<=?");
        fill.bind(1, from).bind(2, to);
        fill.run();
        Statement mark = db.prepare("UPDATE image_text_build_state SET upto=?");
        mark.bind(1, to);
        mark.run();
    }
    const bool complete =
        single_integer(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM images WHERE rowid>?)"),
                       {to}) == 0;
    if (complete) {
        db.execute(SEARCH_BUILD_FINISH);
        db.execute(MERGES_AS_USUAL);
        db.execute(SEARCH_INDEX_TRIGGERS);
    }
    db.commit();
    return complete;
}

bool SearchIndex::agrees(Connection& db) {
    QString table;
    qint64 upto = std::numeric_limits<qint64>::max();
    if (present(db)) {
        table = QString::fromUtf8(SEARCH_INDEX_TABLE);
    } else if (Library::has_table(db, SEARCH_BUILD_TABLE)) {
        table = QString::fromUtf8(SEARCH_BUILD_TABLE);
        upto = built_up_to(db);
    } else {
        return true;
    }
    const qint64 rows =
        upto == std::numeric_limits<qint64>::max()
            ? single_integer(db, QStringLiteral("SELECT count(*) FROM images"))
            : single_integer(db, QStringLiteral("SELECT count(*) FROM images WHERE rowid<=?"),
                             {upto});
    if (single_integer(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)) != rows)
        return false;
    if (rows == 0) return true;
    const qint64 first = single_integer(db, QStringLiteral("SELECT min(rowid) FROM images"));
    const qint64 last = std::min(
        upto,
        single_integer(db, QStringLiteral("SELECT max(rowid) FROM images WHERE rowid<=?"), {upto}));
    Statement sample = db.prepare(
        "SELECT rowid,lower(name),lower(folder) FROM images WHERE rowid>=? AND rowid<=? "
        "ORDER BY rowid LIMIT 1");
    for (int i = 0; i < SAMPLE_ROWS; ++i) {
        const qint64 at =
            first + static_cast<qint64>(static_cast<double>(last - first) * i / (SAMPLE_ROWS - 1));
        sample.reset();
        sample.bind(1, at).bind(2, last);
        if (!sample.step()) continue;
        const qint64 row = sample.integer(0);
        const QString name = sample.text(1);
        const QString folder = sample.text(2);
        // A text shorter than a trigram is found by no phrase; such a row is passed over.
        const QString& text = name.toUcs4().size() >= 3 ? name : folder;
        if (text.toUcs4().size() < 3) continue;
        if (!finds(db, table, row, text)) return false;
    }
    return true;
}

void SearchIndex::drop(Connection& db) {
    db.begin_write();
    db.execute(SEARCH_INDEX_DROP);
    db.execute(SEARCH_BUILD_DROP);
    if (Library::has_table(db, "image_text_changes"))
        db.execute("UPDATE image_text_changes SET counted=NULL");
    if (Library::has_table(db, "image_text_log")) db.execute("DELETE FROM image_text_log");
    db.commit();
}

}  // namespace orvane::library
