// Library's ratings and keywords: what the writers and the interface change after a file's tags
// were written, and the values the filter bar offers.
#include <stdexcept>

#include "library/keyword_store.h"
#include "library/library.h"

namespace orvane::library {
namespace {

// Runs `change` with a keyword store and the row id of every path that has a row, in one
// durable write transaction.
template <typename Change>
void change_keywords(const Library& library, const QStringList& paths, Change change) {
    // An empty list opens no connection.
    if (paths.isEmpty()) return;
    Connection db = library.connect();
    db.make_durable();
    KeywordStore store(db);
    Statement find = db.prepare("SELECT rowid FROM images WHERE path=?");
    db.begin_write();
    for (const QString& path : paths) {
        // Rows store canonical paths, so "./a.jpg" and "a.jpg" find the same row.
        find.bind(1, canonical(path));
        const bool found = find.step();
        const qint64 row = found ? find.integer(0) : -1;
        find.reset();
        // Paths without a row are skipped silently. Resetting lets the one statement serve every
        // path.
        if (found) change(store, row);
    }
    db.commit();
}

// Escapes the backslash first so the escapes added for % and _ are not doubled, matching ESCAPE
// '\' in the query: "50%_" becomes "50\%\_%". An empty prefix gives "%", which matches every
// keyword.
QString like_prefix(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return text + u'%';
}

}  // namespace

// The range is checked before the empty case, so a bad rating throws even for no paths. A path
// without a row updates nothing.
void Library::set_rating(const QStringList& paths, int rating) const {
    if (rating < -1 || rating > 5)
        throw std::invalid_argument("a rating is -1 (rejected) to 5 stars");
    if (paths.isEmpty()) return;
    Connection db = connect();
    db.make_durable();
    Statement update = db.prepare("UPDATE images SET rating=? WHERE path=?");
    db.begin_write();
    for (const QString& path : paths) {
        update.bind(1, rating).bind(2, canonical(path));
        update.run();
    }
    db.commit();
}

void Library::set_keywords(const QString& path, const QStringList& keywords) const {
    // Replaces the path's whole keyword set rather than adding to it.
    change_keywords(*this, {path},
                    [&](KeywordStore& store, qint64 row) { store.replace(row, keywords); });
}

void Library::add_keywords(const QStringList& paths, const QStringList& keywords) const {
    change_keywords(*this, paths,
                    [&](KeywordStore& store, qint64 row) { store.add(row, keywords); });
}

void Library::remove_keywords(const QStringList& paths, const QStringList& keywords) const {
    change_keywords(*this, paths,
                    [&](KeywordStore& store, qint64 row) { store.remove(row, keywords); });
}

// Keywords come in order of keyword id, not alphabetically. The result is empty when the path has
// no row or no keywords.
QStringList Library::keywords_of(const QString& path) const {
    Connection db = connect();
    Statement select = db.prepare(
        "SELECT k.text FROM images i JOIN image_keywords ik ON ik.image=i.rowid\n"
        "JOIN keywords k ON k.id=ik.keyword WHERE i.path=? ORDER BY k.id");
    select.bind(1, canonical(path));
    QStringList result;
    while (select.step()) result << select.text(0);
    return result;
}

// Keywords no image uses are left out. The most used come first, with ties ordered by text, up to
// `limit` results.
QStringList Library::keyword_suggestions(const QString& prefix, int limit) const {
    Connection db = connect();
    Statement select = db.prepare(
        "SELECT k.text,(SELECT count(*) FROM image_keywords ik WHERE ik.keyword=k.id) AS uses\n"
        "FROM keywords k WHERE k.text LIKE ? ESCAPE '\\' AND uses>0\n"
        "ORDER BY uses DESC,k.text LIMIT ?");
    select.bind(1, like_prefix(prefix)).bind(2, limit);
    QStringList result;
    while (select.step()) result << select.text(0);
    return result;
}

// The column is checked against the two allowed names because it is pasted into the SQL text, not
// bound. NULL values are skipped, and the most frequent values come first.
QStringList Library::tag_values(const QString& column, int limit) const {
    if (column != QStringLiteral("camera") && column != QStringLiteral("lens"))
        throw std::invalid_argument("tag values are those of the camera or lens column");
    Connection db = connect();
    Statement select =
        db.prepare(QStringLiteral("SELECT %1 FROM images WHERE %1 IS NOT NULL GROUP BY %1 "
                                  "ORDER BY count(*) DESC,%1 LIMIT ?")
                       .arg(column));
    select.bind(1, limit);
    QStringList result;
    while (select.step()) result << select.text(0);
    return result;
}

}  // namespace orvane::library
