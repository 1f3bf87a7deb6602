// A scan that adds many rows sets the catalogue's indexes aside while it writes them and builds
// them at its end: the catalogue it leaves, finished or cancelled, is the one a scan keeping every
// index up to date leaves, and queries answer the same meanwhile.
#include <thread>

#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "library/library_error.h"
#include "library/photo_metadata.h"
#include "library/scan_indexes.h"
#include "library/short_texts.h"

namespace orvane::library {
namespace {

using testing::library_fixture;
using testing::row_count;
using testing::write_file;

// Every row but its stamp (the scan's time), in row id order: the trigram index is tied to the
// row ids, so they must agree too.
QStringList rows_of(Connection& db) {
    Statement select = db.prepare(
        "SELECT rowid,path,folder,name,ext,size,mtime,favorite,captured,latitude,longitude,"
        "metadata_read FROM images ORDER BY rowid");
    QStringList rows;
    while (select.step()) {
        QStringList columns;
        for (int i = 0; i < select.column_count(); ++i)
            columns << (select.is_null(i) ? QStringLiteral("NULL") : select.text(i));
        rows << columns.join(u'|');
    }
    return rows;
}

// The catalogue's tables, indexes and triggers with their definitions.
QStringList schema_of(Connection& db) {
    Statement select =
        db.prepare("SELECT type,name,tbl_name,coalesce(sql,'') FROM sqlite_master ORDER BY name");
    QStringList entries;
    while (select.step())
        entries << select.text(0) + u' ' + select.text(1) + u' ' + select.text(2) + u' ' +
                       select.text(3);
    return entries;
}

// The counts of short texts and whether they are current (no change since they were made).
QStringList short_texts_of(Connection& db) {
    QStringList entries;
    Statement state = db.prepare("SELECT count IS counted FROM image_text_changes");
    entries << (state.step() && state.integer(0) == 1 ? "current" : "stale");
    Statement select =
        db.prepare("SELECT text,rows,coalesce(trigrams,'') FROM image_short_texts ORDER BY text");
    while (select.step()) entries << select.text(0) + u' ' + select.text(1) + u' ' + select.text(2);
    return entries;
}

// Queries that go through each index, the trigram index and the short texts' counts.
const QueryOptions QUERIES[] = {
    {},
    {.order = "name"},
    {.order = "size"},
    {.order = "capture"},
    {.search = "img_00"},
    {.search = "PASTA-3"},
    {.search = "é"},
    {.search = "_1"},
    {.search = "zzz"},
    {.favorite = true},
    {.ext = "jpg", .order = "name"},
    {.date_from = "2021-01-01", .date_to = "2021-12-31", .date_field = "capture"},
    {.location = "gps"},
    {.order = "name", .page = 1, .limit = 7, .location = "no-gps"},
};

// Each query's total and the paths of its page.
QStringList answers_of(const Library& library) {
    QStringList answers;
    for (const QueryOptions& options : QUERIES) {
        const QueryPage page = library.query(options);
        QStringList paths;
        for (const CatalogueRow& row : page.rows) paths << row.value("path").toString();
        answers << QString::number(page.total) + u' ' + paths.join(u',');
    }
    return answers;
}

// What a catalogue holds, through a fresh connection.
struct Catalogue {
    QStringList rows;
    QStringList schema;
    QStringList short_texts;
    QStringList answers;
};

Catalogue catalogue_of(const Library& library) {
    Connection db = library.connect();
    return {rows_of(db), schema_of(db), short_texts_of(db), answers_of(library)};
}

void expect_same(const Catalogue& got, const Catalogue& expected) {
    EXPECT_EQ(got.rows, expected.rows);
    EXPECT_EQ(got.schema, expected.schema);
    EXPECT_EQ(got.short_texts, expected.short_texts);
    EXPECT_EQ(got.answers, expected.answers);
}

bool has_index(Connection& db, const char* name) {
    Statement find = db.prepare("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?");
    find.bind(1, QString::fromUtf8(name));
    return find.step();
}

class FirstScan : public ::testing::Test {
  protected:
    void SetUp() override {
        // Photos with and without a date and position, names of every case and accents, in
        // folders of a few batches each, with files of another kind between them.
        const char* fixtures[] = {"dated_gps.jpg", "no_exif.jpg", "datetime_only.jpg",
                                  "latitude_only.jpg"};
        for (int i = 0; i < FILES; ++i) {
            const QString name = i % 7 == 0   ? QString("Férias %1.JPG").arg(i)
                                 : i % 5 == 0 ? QString("praia_%1.jpeg").arg(i)
                                              : QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0'));
            write_file(QString("%1/pasta-%2/%3").arg(tree).arg(i / 300).arg(name),
                       library_fixture(fixtures[i % 4]));
        }
        write_file(tree + "/pasta-0/notas.txt", "não é foto");
    }
    static constexpr int FILES = 1200;
    QTemporaryDir dir;
    QString tree = QFileInfo(dir.path()).canonicalFilePath() + "/fotos";
};

TEST_F(FirstScan, SettingTheIndexesAsideLeavesTheCatalogueOfAScanThatKeptThemUp) {
    Library kept(dir.filePath("mantidos/biblioteca.sqlite3"));
    Library aside(dir.filePath("aparte/biblioteca.sqlite3"));
    ASSERT_EQ(kept.scan({tree}, {}, {}, ScanIndexing::KeepUp).count, FILES);
    ASSERT_EQ(aside.scan({tree}).count, FILES);
    const Catalogue expected = catalogue_of(kept);
    ASSERT_EQ(expected.rows.size(), FILES);
    EXPECT_EQ(expected.short_texts.value(0), "current");
    expect_same(catalogue_of(aside), expected);
    // Each row holds its own file's metadata, read on several threads: as one thread reads it.
    {
        Connection db = aside.connect();
        Statement select = db.prepare("SELECT path,captured,latitude,longitude FROM images");
        int dated = 0;
        while (select.step()) {
            const PhotoMetadata read = photo_metadata(select.text(0));
            EXPECT_EQ(select.optional_text(1), read.captured) << select.text(0).toStdString();
            EXPECT_EQ(select.optional_real(2), read.latitude) << select.text(0).toStdString();
            EXPECT_EQ(select.optional_real(3), read.longitude) << select.text(0).toStdString();
            if (read.captured) ++dated;
        }
        EXPECT_GT(dated, 0);
        EXPECT_LT(dated, FILES);
    }

    // A favourite, a renamed file and a removed one, then a rescan: both ways again agree.
    for (const Library* library : {&kept, &aside})
        library->favorite(tree + "/pasta-1/IMG_0301.jpg", true);
    ASSERT_TRUE(QFile::rename(tree + "/pasta-2/IMG_0601.jpg", tree + "/pasta-2/Renomeada.jpg"));
    ASSERT_TRUE(QFile::remove(tree + "/pasta-3/IMG_0901.jpg"));
    ASSERT_EQ(kept.scan({tree}, {}, {}, ScanIndexing::KeepUp).count, FILES - 1);
    ASSERT_EQ(aside.scan({tree}).count, FILES - 1);
    expect_same(catalogue_of(aside), catalogue_of(kept));
}

TEST_F(FirstScan, ACancelledFirstScanLeavesACompleteCatalogueAndTheNextScanGoesOn) {
    Library kept(dir.filePath("mantidos/biblioteca.sqlite3"));
    ASSERT_EQ(kept.scan({tree}, {}, {}, ScanIndexing::KeepUp).count, FILES);
    const Catalogue expected = catalogue_of(kept);

    // A connection that never waits takes the write lock once the scan has committed some rows,
    // looks at the catalogue as the scan left it in the middle, and cancels the scan. On a busy
    // machine the scan may have ended first; such an attempt proves nothing and is repeated.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString data = dir.filePath(QString("tentativa-%1/biblioteca.sqlite3").arg(attempt));
        Library library(data);
        const CancelFlag cancel = make_cancel_flag();
        ScanResult result;
        std::thread worker([&] { result = library.scan({tree}, cancel); });
        bool name_index_during = true;
        bool search_index_during = true;
        QueryPage found_during;
        qint64 holding_during = -1;
        {
            Connection blocker(library.path(), 0);
            for (bool started = false; !started;) {
                try {
                    started = row_count(library) > 0;
                } catch (const DatabaseError&) {
                }
            }
            for (bool locked = false; !locked;) {
                try {
                    blocker.begin_write();
                    locked = true;
                } catch (const DatabaseError&) {
                }
            }
            name_index_during = has_index(blocker, "image_name");
            search_index_during = Library::has_search_index(blocker);
            found_during = library.query({.search = "img_0", .order = "name"});
            holding_during = row_count(library, "instr(lower(name),'img_0')>0");
            cancel->store(true);
            blocker.commit();
        }
        worker.join();
        if (result.count >= FILES) continue;  // the scan had ended

        // In the middle of the scan the indexes were aside, and a search still found its rows.
        EXPECT_FALSE(name_index_during);
        EXPECT_FALSE(search_index_during);
        EXPECT_GT(holding_during, 0);
        EXPECT_EQ(found_during.total, holding_during);
        for (const CatalogueRow& row : found_during.rows)
            EXPECT_TRUE(row.value("name").toString().startsWith("IMG_0"))
                << row.value("name").toString().toStdString();

        // Cancelled, it left every index, trigger and count in place, and its rows searchable.
        EXPECT_GT(result.count, 0);
        Catalogue cut = catalogue_of(library);
        EXPECT_EQ(cut.schema, expected.schema);
        EXPECT_EQ(cut.short_texts.value(0), "current");
        const qint64 rows = row_count(library);
        EXPECT_LT(rows, FILES);
        EXPECT_EQ(library.query({.search = "pasta-", .limit = 1}).total, rows);
        EXPECT_EQ(library.query({.search = "_"}).total,
                  row_count(library, "instr(lower(name),'_')>0 OR instr(lower(folder),'_')>0"));

        // The next scan catalogues the rest and leaves what a scan that kept them up leaves.
        EXPECT_EQ(library.scan({tree}).count, FILES);
        expect_same(catalogue_of(library), expected);
        return;
    }
    FAIL() << "in ten attempts the cancel never came inside the scan";
}

TEST(ScanIndexes, SettingAsidePaysOnceTheScanHasAddedMoreRowsThanTheCatalogueHeld) {
    struct Case {
        qint64 before;
        qint64 added;
        bool worth;
    };
    const Case cases[] = {
        {0, 0, false},      {0, 1, true},           {1000, 999, false},       {1000, 1000, false},
        {1000, 1001, true}, {1000000, 5000, false}, {1000000, 1000001, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanIndexes::worth_setting_aside(c.before, c.added), c.worth)
            << c.before << " rows, " << c.added << " added";
}

TEST(ScanIndexes, IndexesLeftAsideByAScanCutShortAreBuiltByTheNextBuild) {
    QTemporaryDir dir;
    const QString path = dir.filePath("biblioteca.sqlite3");
    QStringList before;
    {
        Library library(path);
        Connection db = library.connect();
        // An index this code does not know by name, as a later version may add.
        db.execute("CREATE INDEX image_seen_later ON images(seen) WHERE favorite=1");
        before = schema_of(db);
        ScanIndexes::set_aside(db);
        // The scan was cut short here: nothing built them again.
        EXPECT_TRUE(ScanIndexes::any_aside(db));
        EXPECT_FALSE(has_index(db, "image_seen_later"));
        EXPECT_FALSE(has_index(db, "image_date"));
        EXPECT_TRUE(has_index(db, "image_folder"));
        EXPECT_FALSE(Library::has_search_index(db));
    }
    // A small catalogue builds what it lacks when it is opened, a large one at its next scan's
    // start: both through the same build.
    Library library(path);
    library.build_indexes();
    Connection db = library.connect();
    EXPECT_FALSE(ScanIndexes::any_aside(db));
    EXPECT_EQ(schema_of(db), before);
}

}  // namespace
}  // namespace orvane::library
