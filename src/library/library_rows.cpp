// Rows of named paths: read for the windows that show a chosen set of photos, and forgotten when
// their files leave the catalogue's folders.
#include "library/library.h"

namespace orvane::library {

QList<CatalogueRow> Library::rows_of(const QStringList& paths) const {
    QList<CatalogueRow> rows;
    if (paths.isEmpty()) return rows;
    Connection db = connect();
    Statement select = db.prepare("SELECT * FROM images WHERE path=?");
    QStringList names;
    for (int i = 0; i < select.column_count(); ++i) names << select.column_name(i);
    for (const QString& path : paths) {
        select.bind(1, canonical(path));
        if (select.step()) {
            CatalogueRow row;
            for (int i = 0; i < names.size(); ++i) row.insert(names[i], select.value(i));
            rows.append(row);
        }
        select.reset();
    }
    return rows;
}

qint64 Library::forget(const QStringList& paths) const {
    if (paths.isEmpty()) return 0;
    Connection db = connect();
    db.make_durable();
    db.begin_write();
    Statement remove = db.prepare("DELETE FROM images WHERE path=?");
    qint64 removed = 0;
    for (const QString& path : paths) {
        remove.bind(1, canonical(path));
        remove.run();
        removed += db.changes();
    }
    db.commit();
    if (removed > 0) count_short_texts();
    return removed;
}

}  // namespace orvane::library
