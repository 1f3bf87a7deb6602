// The catalogue between this version and the previous one: a catalogue of the previous schema
// opens here, and the previous version's statements work on a catalogue this version wrote.
#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "library/schema.h"

namespace orvane::library {
namespace {

using testing::row_count;
using testing::scalar;

// The previous version's columns after SCHEMA, and its statements, as it had them.
const char* const PREVIOUS_COLUMNS =
    "ALTER TABLE images ADD COLUMN captured TEXT;\n"
    "ALTER TABLE images ADD COLUMN latitude REAL;\n"
    "ALTER TABLE images ADD COLUMN longitude REAL;\n"
    "ALTER TABLE images ADD COLUMN metadata_read INTEGER NOT NULL DEFAULT 0;\n";
const char* const PREVIOUS_UPSERT =
    "INSERT INTO images(path,folder,name,ext,size,mtime,seen,captured,latitude,longitude,"
    "metadata_read)\n"
    "    VALUES(?,?,?,?,?,?,?,?,?,?,1) ON CONFLICT(path) DO UPDATE SET\n"
    "    folder=excluded.folder,name=excluded.name,ext=excluded.ext,size=excluded.size,"
    "mtime=excluded.mtime,\n"
    "    seen=excluded.seen,captured=excluded.captured,latitude=excluded.latitude,"
    "longitude=excluded.longitude,metadata_read=1";
const char* const PREVIOUS_FOLDER_ROWS =
    "SELECT substr(path,length(folder)+?2),size,mtime,metadata_read FROM images WHERE folder=?1";

void previous_upsert(Connection& db, const QString& name, qint64 size) {
    Statement upsert = db.prepare(PREVIOUS_UPSERT);
    upsert.bind(1, "/fotos/" + name).bind(2, QStringLiteral("/fotos")).bind(3, name);
    upsert.bind(4, QStringLiteral("jpg")).bind(5, size).bind(6, size).bind(7, QStringLiteral("1"));
    upsert.bind(8, QStringLiteral("2020-01-02")).bind(9, std::optional<double>());
    upsert.bind(10, std::optional<double>());
    upsert.run();
}

class SchemaVersions : public ::testing::Test {
  protected:
    QString db_path() const { return dir.filePath("biblioteca.sqlite3"); }
    QTemporaryDir dir;
};

TEST_F(SchemaVersions, ACatalogueOfThePreviousSchemaOpensAndTakesTags) {
    {
        Connection db(db_path(), BUSY_TIMEOUT_MS);
        db.execute(SCHEMA);
        db.execute(PREVIOUS_COLUMNS);
        db.execute(CHANGE_COUNTER);
        db.begin_write();
        previous_upsert(db, "a.jpg", 10);
        previous_upsert(db, "b.jpg", 20);
        db.commit();
    }
    const Library library(db_path());
    EXPECT_EQ(row_count(library, "rating=0 AND metadata_read=1 AND camera IS NULL"), 2);
    library.set_rating({"/fotos/a.jpg"}, 3);
    library.set_keywords("/fotos/b.jpg", {"praia", "Praia ", "sol"});
    EXPECT_EQ(library.keywords_of("/fotos/b.jpg"), QStringList({"praia", "sol"}));
    QueryPage page = library.query({.min_rating = 3});
    ASSERT_EQ(page.total, 1);
    EXPECT_EQ(page.rows[0].value("rating").toInt(), 3);
    EXPECT_EQ(library.query({.keywords = {"SOL"}}).total, 1);
}

TEST_F(SchemaVersions, ThePreviousVersionsStatementsWorkOnACatalogueWrittenHere) {
    const Library library(db_path());
    {
        Connection db = library.connect();
        db.begin_write();
        previous_upsert(db, "a.jpg", 10);
        previous_upsert(db, "b.jpg", 20);
        db.commit();
    }
    library.set_rating({"/fotos/a.jpg", "/fotos/b.jpg"}, 5);
    library.add_keywords({"/fotos/a.jpg", "/fotos/b.jpg"}, {"praia"});

    // The previous version opening it: its schema and counters are there already.
    Connection db = library.connect();
    db.execute(SCHEMA);
    db.execute(CHANGE_COUNTER);
    // Its scan: the folder's rows, a changed file written again, a vanished file pruned.
    {
        Statement rows = db.prepare(PREVIOUS_FOLDER_ROWS);
        rows.bind(1, QStringLiteral("/fotos")).bind(2, 2);
        int found = 0;
        while (rows.step()) ++found;
        EXPECT_EQ(found, 2);
    }
    db.begin_write();
    previous_upsert(db, "a.jpg", 11);
    db.execute("DELETE FROM images WHERE path='/fotos/b.jpg'");
    db.execute("UPDATE images SET favorite=1 WHERE path='/fotos/a.jpg'");
    db.commit();
    // The changed file's row is marked as not read for tags, so this version reads it again;
    // the pruned row's keywords went with it.
    EXPECT_EQ(row_count(library, "size=11 AND favorite=1 AND metadata_read=1"), 1);
    EXPECT_LT(scalar(library, "SELECT metadata_read FROM images").toInt(), TAGS_READ);
    EXPECT_EQ(scalar(library, "SELECT count(*) FROM image_keywords").toInt(), 1);
    EXPECT_EQ(library.query({.keywords = {"praia"}}).total, 1);
}

TEST_F(SchemaVersions, RatingsOutsideTheirRangeAreRefusedAndMissingPathsChangeNothing) {
    const Library library(db_path());
    {
        Connection db = library.connect();
        db.begin_write();
        previous_upsert(db, "a.jpg", 10);
        db.commit();
    }
    for (const int bad : {-2, 6})
        EXPECT_THROW(library.set_rating({"/fotos/a.jpg"}, bad), std::invalid_argument);
    library.set_rating({"/fotos/nada.jpg", "/fotos/a.jpg"}, -1);
    library.add_keywords({"/fotos/nada.jpg"}, {"x"});
    EXPECT_EQ(row_count(library, "rating=-1"), 1);
    EXPECT_TRUE(library.keyword_suggestions(QString(), 5).isEmpty());
}

}  // namespace
}  // namespace orvane::library
