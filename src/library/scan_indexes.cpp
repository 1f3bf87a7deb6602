#include "library/scan_indexes.h"

#include <utility>
#include <vector>

#include "library/library.h"
#include "library/search_index.h"

namespace orvane::library {
namespace {

constexpr const char* ASIDE_TABLE = "image_index_aside";

// The index the scan reads through while it writes (a folder's rows); kept up throughout.
constexpr const char* KEPT_INDEX = "image_folder";

}  // namespace

bool ScanIndexes::worth_setting_aside(qint64 rows_before, qint64 rows_added) {
    return rows_added > 0 && rows_added > rows_before;
}

void ScanIndexes::set_aside(Connection& db) {
    db.begin_write();
    db.execute(
        "CREATE TABLE IF NOT EXISTS image_index_aside(name TEXT PRIMARY KEY, sql TEXT NOT NULL)");
    std::vector<QString> names;
    {
        // Automatic indexes (the primary key's) have no definition and cannot be dropped.
        Statement select = db.prepare(
            "SELECT name,sql FROM sqlite_master WHERE type='index' AND tbl_name='images' "
            "AND sql IS NOT NULL AND name<>?");
        select.bind(1, QString::fromUtf8(KEPT_INDEX));
        Statement record =
            db.prepare("INSERT OR REPLACE INTO image_index_aside(name,sql) VALUES(?,?)");
        while (select.step()) {
            names.push_back(select.text(0));
            record.bind(1, names.back()).bind(2, select.text(1));
            record.run();
        }
    }
    for (const QString& name : names) {
        const QString drop = QStringLiteral("DROP INDEX \"%1\"")
                                 .arg(QString(name).replace(u'"', QStringLiteral("\"\"")));
        db.execute(drop.toUtf8().constData());
    }
    db.commit();
    SearchIndex::drop(db);
}

void ScanIndexes::build_recorded(Connection& db, const CancelFlag& cancel) {
    if (!Library::has_table(db, ASIDE_TABLE)) return;
    std::vector<std::pair<QString, QString>> recorded;
    {
        Statement select = db.prepare("SELECT name,sql FROM image_index_aside ORDER BY name");
        while (select.step()) recorded.emplace_back(select.text(0), select.text(1));
    }
    Statement exists = db.prepare("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?");
    Statement forget = db.prepare("DELETE FROM image_index_aside WHERE name=?");
    for (const auto& [name, sql] : recorded) {
        if (is_cancelled(cancel)) return;
        exists.bind(1, name);
        const bool present = exists.step();
        exists.reset();
        // The index and the end of its record commit together: a build cut short leaves the
        // record for the next one.
        db.begin_write();
        if (!present) db.execute(sql.toUtf8().constData());
        forget.bind(1, name);
        forget.run();
        db.commit();
    }
    // Every index is back: the catalogue is left as a scan that kept them up leaves it.
    db.begin_write();
    db.execute("DROP TABLE image_index_aside");
    db.commit();
}

bool ScanIndexes::any_aside(Connection& db) {
    if (!Library::has_table(db, ASIDE_TABLE)) return false;
    Statement any = db.prepare("SELECT EXISTS (SELECT 1 FROM image_index_aside)");
    return any.step() && any.integer(0) != 0;
}

}  // namespace orvane::library
