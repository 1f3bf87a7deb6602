// Rows that follow their files when the library window moves or copies them, so that the
// catalogue is right at once instead of after the next scan.
#include <QFileInfo>
#include <optional>

#include "decoders/format_registry.h"
#include "library/file_system.h"
#include "library/library.h"
#include "library/library_error.h"
#include "library/path_forms.h"
#include "library/program_folders.h"

namespace orvane::library {

namespace {

// Where a scan would store a file: its folder's form (links resolved, as the sources are
// stored), the path inside it and the name.
struct Place {
    QString path;
    QString folder;
    QString name;
    QString ext;
};

// The place a scan of `roots` would give the file at `path`, or none when no scan would
// catalogue it there.
std::optional<Place> catalogued_place(const QString& path, const QStringList& roots,
                                      ProgramCache& cache) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty() || !decoders::is_supported(name)) return std::nullopt;
    const QString folder = photo_root(info.absolutePath());
    for (const QString& root : roots) {
        if (!is_within(folder, root)) continue;
        try {
            if (program_branch(folder, root, cache)) return std::nullopt;
        } catch (const FileSystemError&) {
            return std::nullopt;  // the next scan decides
        }
        return Place{canonical(child_of(folder, name)), folder, name, stored_ext(name)};
    }
    return std::nullopt;
}

QStringList root_list(Connection& db) {
    Statement select = db.prepare("SELECT path FROM roots");
    QStringList roots;
    while (select.step()) roots << select.text(0);
    return roots;
}

}  // namespace

qint64 Library::follow_moves(const QList<PathChange>& moves) const {
    if (moves.isEmpty()) return 0;
    Connection db = connect();
    db.make_durable();
    const QStringList roots = root_list(db);
    ProgramCache cache;
    db.begin_write();
    Statement exists = db.prepare("SELECT 1 FROM images WHERE path=?");
    // Deleted first, so that the triggers of the search index and the counts see it go.
    Statement remove = db.prepare("DELETE FROM images WHERE path=?");
    Statement move = db.prepare("UPDATE images SET path=?,folder=?,name=?,ext=? WHERE path=?");
    qint64 moved = 0;
    bool changed = false;
    for (const PathChange& change : moves) {
        const QString from = canonical(change.from);
        exists.bind(1, from);
        const bool known = exists.step();
        exists.reset();
        if (!known) continue;
        const std::optional<Place> place = catalogued_place(change.to, roots, cache);
        if (!place) {
            remove.bind(1, from);
            remove.run();
            changed = true;
            continue;
        }
        if (place->path == from) continue;
        remove.bind(1, place->path);
        remove.run();
        move.bind(1, place->path).bind(2, place->folder).bind(3, place->name).bind(4, place->ext);
        move.bind(5, from);
        move.run();
        moved += db.changes();
        changed = true;
    }
    db.commit();
    if (changed) count_short_texts();
    return moved;
}

qint64 Library::add_copies(const QList<PathChange>& copies) const {
    if (copies.isEmpty()) return 0;
    Connection db = connect();
    db.make_durable();
    const QStringList roots = root_list(db);
    // Every column of the row, so that columns added by later versions travel with it too.
    QStringList copied;
    {
        Statement info = db.prepare("PRAGMA table_info(images)");
        while (info.step()) {
            const QString column = info.value(QStringLiteral("name")).toString();
            static const QStringList OWN = {QStringLiteral("path"),    QStringLiteral("folder"),
                                            QStringLiteral("name"),    QStringLiteral("ext"),
                                            QStringLiteral("size"),    QStringLiteral("mtime"),
                                            QStringLiteral("favorite")};
            if (!OWN.contains(column)) copied << QLatin1Char('"') + column + QLatin1Char('"');
        }
    }
    const QString columns = copied.join(QLatin1Char(','));
    const QString insert_sql =
        QStringLiteral(
            "INSERT INTO images(path,folder,name,ext,size,mtime,favorite,%1)\n"
            "SELECT ?,?,?,?,?,?,0,%1 FROM images WHERE path=?")
            .arg(columns);
    ProgramCache cache;
    db.begin_write();
    Statement remove = db.prepare("DELETE FROM images WHERE path=?");
    Statement insert = db.prepare(insert_sql.toUtf8().constData());
    // The fingerprint was taken from the same bytes: it holds for the copy while the original's
    // row still holds the version it was taken from.
    Statement fingerprint = db.prepare(
        "INSERT OR REPLACE INTO image_hash(path,size,mtime,hash,p0,p1,p2,p3)\n"
        "SELECT ?,?,?,h.hash,h.p0,h.p1,h.p2,h.p3 FROM image_hash h JOIN images i ON "
        "i.path=h.path\n"
        "WHERE h.path=? AND h.size=i.size AND h.mtime=i.mtime");
    // The keywords, kept in a table of their own by row id, go along too.
    std::optional<Statement> keywords;
    if (has_table(db, "image_keywords"))
        keywords.emplace(db.prepare(
            "INSERT OR IGNORE INTO image_keywords(image,keyword)\n"
            "SELECT (SELECT rowid FROM images WHERE path=?1),keyword FROM image_keywords\n"
            "WHERE image=(SELECT rowid FROM images WHERE path=?2)"));
    qint64 added = 0;
    for (const PathChange& change : copies) {
        const std::optional<Place> place = catalogued_place(change.to, roots, cache);
        if (!place) continue;
        const QString from = canonical(change.from);
        if (place->path == from) continue;
        FileStatus status;
        if (status_of(change.to, false, status) || status.kind != EntryKind::Regular) continue;
        remove.bind(1, place->path);
        remove.run();
        insert.bind(1, place->path).bind(2, place->folder).bind(3, place->name);
        insert.bind(4, place->ext).bind(5, status.size).bind(6, status.mtime_ns).bind(7, from);
        insert.run();
        if (db.changes() == 0) continue;
        ++added;
        fingerprint.bind(1, place->path).bind(2, status.size).bind(3, status.mtime_ns);
        fingerprint.bind(4, from);
        fingerprint.run();
        if (keywords) {
            keywords->bind(1, place->path).bind(2, from);
            keywords->run();
        }
    }
    db.commit();
    if (added > 0) count_short_texts();
    return added;
}

}  // namespace orvane::library
