/*
 * Opens the catalogue file, brings its schema up to date, and carries out operations that each use
 * a fresh connection: listing roots, setting favourites, gathering statistics and removing a root.
 * Opening runs the base schema, adds the images columns it lacks, runs each trigger script only
 * when its trigger is absent, and creates the identity table when missing. It then drops a search
 * index that disagrees with the rows, and builds missing indexes only for small catalogues.
 * build_indexes repeats that index step on demand, then recounts short texts, and a set cancel
 * flag ends it without an error.
 */
#include "library/library.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include "base/log.h"
#include "library/fingerprint_schema.h"
#include "library/library_error.h"
#include "library/schema.h"
#include "library/search_index.h"
#include "library/short_texts.h"

namespace orvane::library {

Library::Library(const QString& path, int busy_timeout_ms)
    : path_(path), busy_timeout_ms_(busy_timeout_ms) {
    // mkpath also succeeds when the folder already exists, so only a failure to create it throws.
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw FileSystemError(QStringLiteral("Não foi possível criar a pasta ") + parent);
    open();
}

Connection Library::connect() const {
    return Connection(path_, busy_timeout_ms_);
}

void Library::open() {
    // Checks the SQLite linked at run time, before any statement runs on the file.
    if (sqlite3_libversion_number() < MIN_SQLITE_VERSION) {
        throw DatabaseError(
            QStringLiteral("SQLite %1 é antiga demais para a biblioteca: é preciso a "
                           "versão 3.37 ou mais nova")
                .arg(QString::fromUtf8(sqlite3_libversion())));
    }
    Connection db = connect();
    db.execute(SCHEMA);
    QSet<QString> present;
    {
        // The column names images has in this file, so that a reopened current catalogue alters
        // nothing.
        Statement info = db.prepare("PRAGMA table_info(images)");
        while (info.step()) present.insert(info.value(QStringLiteral("name")).toString());
    }
    for (const AddedColumn& column : ADDED_COLUMNS) {
        if (present.contains(QString::fromUtf8(column.name))) continue;
        db.begin_write();
        const QString sql =
            QStringLiteral("ALTER TABLE images ADD COLUMN %1 %2")
                .arg(QString::fromUtf8(column.name), QString::fromUtf8(column.definition));
        db.execute(sql.toUtf8().constData());
    }
    db.commit();
    // Written once: an opening that finds them takes no write lock.
    struct Counter {
        const char* trigger;
        const char* script;
    };
    for (const Counter& counter : {Counter{"image_changes_update", CHANGE_COUNTER},
                                   Counter{"image_changes_tags", KEYWORD_SCHEMA},
                                   Counter{"image_text_changes_update", SHORT_TEXTS},
                                   Counter{"image_text_log_update", SHORT_TEXT_CHANGES},
                                   Counter{"image_hash_move", FINGERPRINT_SCHEMA}}) {
        bool present = false;
        {
            // Scoped so that the look-up statement is gone before the script runs in its write
            // transaction.
            Statement find =
                db.prepare("SELECT 1 FROM sqlite_master WHERE type='trigger' AND name=?");
            find.bind(1, QString::fromUtf8(counter.trigger));
            present = find.step();
        }
        if (!present) {
            db.begin_write();
            db.execute(counter.script);
            db.commit();
        }
    }
    if (!has_table(db, CATALOGUE_IDENTITY_TABLE)) {
        db.begin_write();
        db.execute(CATALOGUE_IDENTITY);
        db.commit();
    }
    db.execute(CAPTURE_INDEX);
    // A search index that no longer matches the rows' ids (the file was repaired by copying its
    // rows, another program replaced rows) would find other rows than those holding the text:
    // it is dropped, and built again below or by the next scan.
    if (!SearchIndex::agrees(db)) {
        static const app::Logger log(QStringLiteral("orvanephotos.library"));
        log.warning(QStringLiteral(
            "Índice de busca em desacordo com as imagens: descartado para ser refeito"));
        SearchIndex::drop(db);
    }
    // Indexes added by later versions take minutes to build over a million rows: a large
    // catalogue gets them from its next scan instead of keeping whoever opens it waiting.
    qint64 rows = 0;
    {
        // The largest rowid is read instead of count(*). After deletions it can exceed the real
        // number of rows, and an empty table gives 0. With 20000 the indexes are built now; with
        // 20001 they wait for the next scan.
        Statement largest = db.prepare("SELECT coalesce(max(rowid),0) FROM images");
        if (largest.step()) rows = largest.integer(0);
    }
    if (rows <= INDEXES_AT_OPENING_ROWS) create_missing_indexes(db);
}

void Library::build_indexes(const CancelFlag& cancel) const {
    Connection db = connect();
    // A DatabaseError is swallowed only when the flag is set, and is then taken as the cancel's
    // own interruption. Any other error is rethrown.
    db.interrupt_when(cancel);
    try {
        create_missing_indexes(db, cancel);
    } catch (const DatabaseError&) {
        if (!is_cancelled(cancel)) throw;
    }
    // Still called after a cancel, but it returns at once when the flag is set.
    count_short_texts(cancel);
}

void Library::create_missing_indexes(Connection& db, const CancelFlag& cancel) {
    // The index groups run in a fixed order: order, filter, tag, and last the search index, which
    // alone is given the cancel flag.
    db.execute(ORDER_INDEXES);
    db.execute(FILTER_INDEXES);
    db.execute(TAG_INDEXES);
    SearchIndex::build(db, cancel);
}

void Library::count_short_texts(const CancelFlag& cancel) const {
    if (is_cancelled(cancel)) return;
    // Counts left old only make short searches read every row, so a failure here does not fail
    // the operation that has done its work; it is logged.
    try {
        Connection db = connect();
        db.interrupt_when(cancel);
        ShortTexts::refresh(db, cancel);
    } catch (const DatabaseError& error) {
        if (!is_cancelled(cancel)) {
            static const app::Logger log(QStringLiteral("orvanephotos.library"));
            log.warning(QStringLiteral("Contagem dos textos curtos não atualizada: ") +
                        QString::fromUtf8(error.what()));
        }
    }
}

bool Library::has_search_index(Connection& db) {
    return SearchIndex::present(db);
}

bool Library::has_table(Connection& db, const char* name) {
    // step() reports whether any row came back, so this is true only for a table of exactly that
    // name.
    Statement find = db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    find.bind(1, QString::fromUtf8(name));
    return find.step();
}

QStringList Library::roots() const {
    Connection db = connect();
    Statement select = db.prepare("SELECT path FROM roots ORDER BY path");
    QStringList result;
    while (select.step()) result << select.text(0);
    return result;
}

void Library::favorite(const QString& path, bool value) const {
    favorite_many(QStringList{path}, value);
}

// An empty list returns before any connection is opened. All updates share one prepared statement
// and one write transaction, and a path with no row updates nothing.
void Library::favorite_many(const QStringList& paths, bool value) const {
    if (paths.isEmpty()) return;
    Connection db = connect();
    db.make_durable();
    Statement update = db.prepare("UPDATE images SET favorite=? WHERE path=?");
    db.begin_write();
    for (const QString& path : paths) {
        update.bind(1, value ? 1 : 0).bind(2, path);
        update.run();
    }
    db.commit();
}

Statistics Library::statistics() const {
    Connection db = connect();
    Statistics result;
    {
        Statement totals = db.prepare(
            "SELECT count(*) AS files,coalesce(sum(size),0) AS bytes,\n"
            "coalesce(sum(favorite),0) AS favorites FROM images");
        // An aggregate without GROUP BY always yields one row, and coalesce turns the sums of an
        // empty table into 0 instead of NULL.
        if (totals.step()) {
            result.files = totals.integer(0);
            result.bytes = totals.integer(1);
            result.favorites = totals.integer(2);
        }
    }
    {
        // At most 12 extensions and, below, 12 folders, each ordered by total bytes, largest
        // first.
        Statement formats = db.prepare(
            "SELECT ext,count(*) AS files,sum(size) AS bytes\n"
            "FROM images GROUP BY ext ORDER BY bytes DESC LIMIT 12");
        while (formats.step())
            result.formats.append({formats.text(0), formats.integer(1), formats.integer(2)});
    }
    {
        Statement folders = db.prepare(
            "SELECT folder,count(*) AS files,sum(size) AS bytes\n"
            "FROM images GROUP BY folder ORDER BY bytes DESC LIMIT 12");
        while (folders.step())
            result.folders.append({folders.text(0), folders.integer(1), folders.integer(2)});
    }
    return result;
}

qint64 Library::remove_root(const QString& root) const {
    // The root is removed by its canonical form, which is the form compared in the roots table.
    const QString removed = canonical(root);
    Connection db = connect();
    db.make_durable();
    db.begin_write();
    {
        Statement forget = db.prepare("DELETE FROM roots WHERE path=?");
        forget.bind(1, removed);
        forget.run();
    }
    // Read inside the same write transaction, after the delete, so the removed root is not among
    // them.
    QStringList remaining;
    {
        Statement select = db.prepare("SELECT path FROM roots");
        while (select.step()) remaining << select.text(0);
    }
    // The clause is the removed root's subtree AND NOT each remaining root's subtree. With two
    // roots left it holds three SUBTREE_CONDITION copies, so rows that another source still covers
    // are kept.
    QString condition = QStringLiteral("(%1)").arg(QString::fromUtf8(SUBTREE_CONDITION));
    for (qsizetype i = 0; i < remaining.size(); ++i)
        condition += QStringLiteral(" AND NOT (%1)").arg(QString::fromUtf8(SUBTREE_CONDITION));
    Statement remove = db.prepare(QStringLiteral("DELETE FROM images WHERE ") + condition);
    // Parameters are bound in the order the conditions were joined: 1 to 3 for the removed root,
    // then three more per remaining root, each as root, prefix length and prefix.
    int index = 1;
    auto bind_subtree = [&](const QString& folder) {
        const Subtree subtree = subtree_of(folder);
        remove.bind(index++, subtree.root);
        remove.bind(index++, subtree.prefix_length);
        remove.bind(index++, subtree.prefix);
    };
    bind_subtree(removed);
    for (const QString& other : remaining) bind_subtree(other);
    remove.run();
    // Read before the commit, so it counts the rows this DELETE removed.
    const qint64 count = db.changes();
    db.commit();
    // Short texts are recounted only when rows went away. This happens after the commit, on a
    // connection of its own.
    if (count > 0) count_short_texts();
    return count;
}

}  // namespace orvane::library
