// The catalogue file: schema and migration, connections, favourites, statistics, source removal
// and the stored path forms.
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <QTemporaryDir>

#include <sqlite3.h>

#include "../catalogue_test_support.h"
#include "base/platform_flags.h"
#include "library/library_error.h"
#include "library/schema.h"

namespace orvane::library {
namespace {

using testing::has_row;
using testing::row_count;
using testing::scalar;

// Each test gets its own temporary folder, which is removed with the fixture, so no catalogue is
// shared between tests.
class CatalogueDatabase : public ::testing::Test {
  protected:
    // The data folder is not created here. The first Library on this path has to create it, which
    // the fresh-file test relies on.
    QString db_path() const { return dir.filePath("data/biblioteca.sqlite3"); }

    // Writes a row the way the scanner does.
    void add_row(const Library& library, const QString& path, qint64 size, qint64 mtime = 1,
                 const QString& seen = "1") {
        // The ten parameters of UPSERT_IMAGE are bound in order: path, folder, name, ext, size,
        // mtime and seen, then three empty optionals.
        Connection db = library.connect();
        Statement upsert = db.prepare(UPSERT_IMAGE);
        const QString folder = parent_of(path);
        // The name starts after the folder and its separator: "/fotos/a.jpg" has folder "/fotos",
        // and mid(7) gives "a.jpg". If the folder already ends in a separator, as a drive root
        // does, nothing extra is skipped.
        const QString name = path.mid(folder.size() + (folder.endsWith(separator()) ? 0 : 1));
        upsert.bind(1, path).bind(2, folder).bind(3, name).bind(4, QStringLiteral("jpg"));
        upsert.bind(5, size).bind(6, mtime).bind(7, seen);
        upsert.bind(8, std::optional<QString>()).bind(9, std::optional<double>());
        upsert.bind(10, std::optional<double>());
        // The write gets its own transaction and is committed before returning, so other
        // connections and Library objects see the row at once.
        db.begin_write();
        upsert.run();
        db.commit();
    }

    // The root is written straight into the table, without any of the library's own processing of
    // sources.
    void add_root(const Library& library, const QString& root) {
        Connection db = library.connect();
        Statement insert = db.prepare("INSERT INTO roots VALUES(?)");
        db.begin_write();
        insert.bind(1, root);
        insert.run();
        db.commit();
    }

    QTemporaryDir dir;
};

QStringList column_names(const Library& library) {
    Connection db = library.connect();
    Statement info = db.prepare("PRAGMA table_info(images)");
    QStringList names;
    while (info.step()) names << info.value(QStringLiteral("name")).toString();
    return names;
}

TEST_F(CatalogueDatabase, FreshFileHasSchemaWalAndParentFolder) {
    Library library(db_path());
    EXPECT_EQ(library.path(), db_path());
    EXPECT_TRUE(QFileInfo::exists(db_path()));
    EXPECT_EQ(column_names(library),
              QStringList({"path",         "folder",        "name",     "ext",      "size",
                           "mtime",        "favorite",      "seen",     "captured", "latitude",
                           "longitude",    "metadata_read", "rating",   "camera",   "lens",
                           "focal_length", "aperture",      "exposure", "iso",      "sidecar_size",
                           "sidecar_mtime"}));
    // The journal mode is read through a separate connection, so the check confirms WAL is stored
    // in the file and not only set on one connection.
    EXPECT_EQ(scalar(library, "PRAGMA journal_mode").toString(), "wal");
    for (const char* index : {"image_date", "image_folder", "image_capture"}) {
        EXPECT_EQ(
            scalar(library, "SELECT count(*) FROM sqlite_master WHERE name=?", {QString(index)})
                .toInt(),
            1)
            << index;
    }
    EXPECT_TRUE(library.roots().isEmpty());
}

// Opening an old catalogue must append the missing columns after seen, keep the rows and their
// favourite flags, add the capture index and keep the stored roots.
TEST_F(CatalogueDatabase, OldCatalogueGainsColumnsInOrderAndKeepsRows) {
    // A catalogue written before the capture date and position were recorded.
    QDir().mkpath(dir.filePath("data"));
    // The raw SQLite API writes the file without going through Library, so no schema setup or
    // migration runs before the test opens it.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().toUtf8().constData(), &raw), SQLITE_OK);
    const char* old_schema =
        "CREATE TABLE images (path TEXT PRIMARY KEY, folder TEXT NOT NULL, name TEXT NOT NULL,"
        " ext TEXT NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL,"
        " favorite INTEGER NOT NULL DEFAULT 0, seen TEXT NOT NULL);"
        "CREATE TABLE roots(path TEXT PRIMARY KEY);"
        "INSERT INTO roots VALUES('/fotos');"
        "INSERT INTO images VALUES('/fotos/a.jpg','/fotos','a.jpg','jpg',10,5,1,'7');"
        "INSERT INTO images VALUES('/fotos/b.jpg','/fotos','b.jpg','jpg',20,6,0,'7');";
    ASSERT_EQ(sqlite3_exec(raw, old_schema, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    Library library(db_path());
    // The eight old columns take positions 0 to 7, so the new ones must start at position 8.
    EXPECT_EQ(column_names(library).mid(8, 5),
              QStringList({"captured", "latitude", "longitude", "metadata_read", "rating"}));
    EXPECT_EQ(row_count(library), 2);
    EXPECT_EQ(row_count(library, "favorite=1 AND path='/fotos/a.jpg'"), 1);
    EXPECT_EQ(row_count(library, "metadata_read=0 AND captured IS NULL AND latitude IS NULL"), 2);
    EXPECT_EQ(
        scalar(library, "SELECT count(*) FROM sqlite_master WHERE name='image_capture'").toInt(),
        1);
    EXPECT_EQ(library.roots(), QStringList({"/fotos"}));
}

TEST_F(CatalogueDatabase, LargeCatalogueGetsLaterIndexesFromBuildIndexesNotWhenOpened) {
    // count_later reports how many of these six names exist in sqlite_master, from 0 up to 6.
    const QVariantList later = {"image_name", "image_size",     "image_favorite",
                                "image_ext",  "image_position", "image_text"};
    const QString count_later = "SELECT count(*) FROM sqlite_master WHERE name IN (?,?,?,?,?,?)";
    {
        // A catalogue written before those indexes existed, with more rows than opening
        // builds indexes for.
        Library first(db_path());
        ASSERT_EQ(scalar(first, count_later, later).toInt(), later.size());
        Connection db = first.connect();
        // Dropping the text table, its triggers and the later indexes brings the file back to how
        // an older catalogue would look.
        db.execute(
            "DROP TRIGGER image_text_insert; DROP TRIGGER image_text_delete;"
            "DROP TRIGGER image_text_update; DROP TABLE image_text; DROP INDEX image_name;"
            "DROP INDEX image_size; DROP INDEX image_capture_order; DROP INDEX image_favorite;"
            "DROP INDEX image_ext; DROP INDEX image_capture_time;"
            "DROP INDEX image_position;");
        // The recursive CTE writes rows 1 to N with names such as '123.jpg'. i%2 makes every odd
        // row a favourite.
        Statement fill = db.prepare(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?)\n"
            "INSERT INTO images(path,folder,name,ext,size,mtime,favorite,seen)\n"
            "SELECT '/f/'||i||'.jpg','/f',i||'.jpg','jpg',i,i,i%2,'1' FROM n");
        // One row above the threshold means that reopening must skip building the later indexes.
        fill.bind(1, INDEXES_AT_OPENING_ROWS + 1);
        fill.run();
    }
    Library reopened(db_path());
    EXPECT_EQ(scalar(reopened, count_later, later).toInt(), 0);
    // The lambda returns the total and the first three paths for a favourite-only search of "123",
    // so results can be compared with and without the indexes.
    auto results = [&] {
        const QueryPage page = reopened.query({.search = "123", .favorite = true, .limit = 3});
        QStringList paths;
        for (const CatalogueRow& row : page.rows) paths << row.value("path").toString();
        return std::make_pair(page.total, paths);
    };
    const auto without_indexes = results();
    // Search matches the text anywhere in the name, as instr does, and the total ignores the limit
    // of 3.
    EXPECT_EQ(without_indexes.first, row_count(reopened, "instr(name,'123')>0 AND favorite=1"));

    // A cancelled build leaves them absent.
    const CancelFlag cancel = make_cancel_flag();
    // The flag is set before the call, so the build stops early. EXPECT_LT allows it to have built
    // some indexes, but not all six.
    cancel->store(true);
    reopened.build_indexes(cancel);
    EXPECT_LT(scalar(reopened, count_later, later).toInt(), later.size());

    reopened.build_indexes();
    EXPECT_EQ(scalar(reopened, count_later, later).toInt(), later.size());
    // The indexes must change neither the total nor which three rows come first.
    EXPECT_EQ(results(), without_indexes);
    // The text index follows later writes.
    add_row(reopened, "/f/x123.jpg", 1);
    EXPECT_EQ(reopened.query({.search = "x123"}).total, 1);
}

// The first scan of a large catalogue written by an older version builds its search index in
// batches: a favourite written meanwhile waits for one batch at most, not for the whole build.
// The catalogue here is large enough for a build in one transaction to hold the lock past the
// busy timeout given to the catalogue (a stand-in for the usual 15 s at a million rows).
TEST_F(CatalogueDatabase, AFavouriteWrittenWhileTheSearchIndexIsBuiltSucceeds) {
    // 60000 rows against a busy timeout of 400 ms makes a build held in one transaction outlast
    // the timeout.
    constexpr int ROWS = 60000;
    constexpr int TIMEOUT_MS = 400;
    QDir().mkpath(dir.filePath("data"));
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db_path().toUtf8().constData(), &raw), SQLITE_OK);
        // Integer division puts 1000 consecutive rows in each folder: pasta_12 holds IMG_12000 to
        // IMG_12999, and pasta_7 holds IMG_7777. This is why the searches below expect exactly
        // 1000 and 1.
        const QString old_catalogue =
            QString(
                "CREATE TABLE images (path TEXT PRIMARY KEY, folder TEXT NOT NULL, name TEXT "
                "NOT NULL, ext TEXT NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL,"
                " favorite INTEGER NOT NULL DEFAULT 0, seen TEXT NOT NULL);"
                "CREATE TABLE roots(path TEXT PRIMARY KEY);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1)"
                " INSERT INTO images SELECT '/antigas/pasta_'||(i/1000)||'/IMG_'||i||'.jpg',"
                "'/antigas/pasta_'||(i/1000),'IMG_'||i||'.jpg','jpg',i,i,0,'1' FROM n;")
                .arg(ROWS);
        ASSERT_EQ(sqlite3_exec(raw, old_catalogue.toUtf8().constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    // This library's connections wait at most 400 ms for a lock before they fail as busy.
    const Library library(db_path(), TIMEOUT_MS);
    const QString root = dir.filePath("fotos");
    QDir().mkpath(root);
    std::atomic<bool> scanned{false};
    // The root folder is empty, so the scan's lasting work is the index build on the old rows.
    // scanned is atomic because the main thread polls it.
    std::thread scan([&] {
        library.scan({root});
        scanned = true;
    });
    // Waits for the search index's build: the other indexes are there, and a writer holds the
    // lock now and still 10 ms later (longer than the build's setting up takes).
    sqlite3* probe = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().toUtf8().constData(), &probe), SQLITE_OK);
    // BEGIN IMMEDIATE asks for the write lock. The probe has no busy timeout, so SQLITE_BUSY comes
    // back at once if another connection is writing. A successful probe is rolled back straight
    // away so that it does not itself block the scan.
    auto writer_busy = [&] {
        const int rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc == SQLITE_BUSY;
    };
    // The callback returns 1 on the first row, which makes sqlite3_exec return SQLITE_ABORT. So
    // SQLITE_ABORT means that image_position exists while image_text does not yet.
    auto building = [&] {
        if (sqlite3_exec(
                probe,
                "SELECT 1 FROM sqlite_master WHERE name='image_position' AND "
                "NOT EXISTS (SELECT 1 FROM sqlite_master WHERE name='image_text')",
                [](void*, int, char**, char**) { return 1; }, nullptr, nullptr) != SQLITE_ABORT)
            return false;
        if (!writer_busy()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return writer_busy();
    };
    bool caught = false;
    while (!scanned && !(caught = building())) std::this_thread::yield();
    sqlite3_close(probe);
    std::optional<std::string> failure;
    // The favourite must succeed within the 400 ms timeout. Its error is stored rather than
    // thrown, so scan.join() always runs: destroying a joinable std::thread would terminate the
    // program.
    if (caught) {
        try {
            library.favorite("/antigas/pasta_7/IMG_7777.jpg", true);
        } catch (const DatabaseError& error) {
            failure = error.what();
        }
    }
    scan.join();
    ASSERT_TRUE(caught) << "the scan ended before its index build was seen";
    EXPECT_FALSE(failure) << *failure;
    EXPECT_EQ(row_count(library, "favorite=1"), 1);
    // The index is whole: it finds every row holding a text.
    EXPECT_EQ(library.query({.search = "img_7777."}).total, 1);
    EXPECT_EQ(library.query({.search = "pasta_12"}).total, 1000);
    EXPECT_EQ(library.query({.search = "img_"}).total, ROWS);
}

// Each object opens its own connections to the same file, so changes made through one are seen by
// the other.
TEST_F(CatalogueDatabase, TwoObjectsOnOneFileShareTheCatalogue) {
    Library first(db_path());
    add_row(first, "/fotos/a.jpg", 10);
    first.favorite("/fotos/a.jpg", true);
    Library second(db_path());
    EXPECT_EQ(row_count(second), 1);
    EXPECT_EQ(second.statistics().favorites, 1);
    second.favorite("/fotos/a.jpg", false);
    EXPECT_EQ(first.statistics().favorites, 0);
}

TEST_F(CatalogueDatabase, UnopenableFileFailsWithTheDatabaseMessage) {
    // 4096 bytes of 'x' lack SQLite's header, so opening fails with SQLite's own "not a database"
    // text inside a DatabaseError.
    testing::write_file(db_path(), QByteArray(4096, 'x'));
    try {
        Library library(db_path());
        FAIL() << "a file that is no database was opened";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(QString(error.what()).contains("not a database")) << error.what();
    }
}

TEST_F(CatalogueDatabase, ParentThatIsAFileFails) {
    testing::write_file(dir.filePath("blocker"), "x");
    // The parent path is a plain file, so the data folder cannot be created and the constructor
    // throws.
    EXPECT_THROW(Library(dir.filePath("blocker/biblioteca.sqlite3")), LibraryError);
}

TEST_F(CatalogueDatabase, FavouritesSurviveRowRewrites) {
    Library library(db_path());
    add_row(library, "/fotos/a.jpg", 10, 100, "1");
    library.favorite("/fotos/a.jpg", true);
    // The upsert replaces size, mtime and seen but keeps the favourite flag already stored on the
    // row.
    add_row(library, "/fotos/a.jpg", 99, 200, "2");  // a rescan after the file changed
    EXPECT_EQ(row_count(library, "favorite=1 AND size=99 AND seen='2' AND metadata_read=2"), 1);
}

TEST_F(CatalogueDatabase, FavoriteManySkipsMissingRowsAndEmptyListWritesNothing) {
    Library library(db_path());
    add_row(library, "/fotos/a.jpg", 1);
    add_row(library, "/fotos/b.jpg", 2);
    // An empty list writes nothing. Paths without a row are skipped without an error, and only
    // existing rows change.
    library.favorite_many({}, true);
    EXPECT_EQ(library.statistics().favorites, 0);
    library.favorite_many({"/fotos/a.jpg", "/fotos/missing.jpg", "/fotos/b.jpg"}, true);
    EXPECT_EQ(library.statistics().favorites, 2);
    library.favorite("/fotos/nothing.jpg", true);  // no row: no error, no change
    library.favorite_many({"/fotos/b.jpg"}, false);
    EXPECT_EQ(row_count(library, "favorite=1"), 1);
    EXPECT_TRUE(has_row(library, "/fotos/a.jpg"));
}

TEST_F(CatalogueDatabase, FailedFavoriteManyRollsBackEveryRow) {
    Library library(db_path());
    add_row(library, "/fotos/a.jpg", 1);
    add_row(library, "/fotos/b.jpg", 2);
    {
        Connection db = library.connect();
        // The trigger aborts only the update of b.jpg. It is scoped to one connection, but it is
        // stored in the file, so the library's connections fire it too.
        db.execute(
            "CREATE TRIGGER refuse BEFORE UPDATE ON images WHEN new.path='/fotos/b.jpg' "
            "BEGIN SELECT RAISE(ABORT,'recusado'); END");
    }
    try {
        library.favorite_many({"/fotos/a.jpg", "/fotos/b.jpg"}, true);
        FAIL() << "the trigger did not fire";
    } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(), "recusado");
    }
    // a.jpg's update came first, but it is rolled back with the rest: the batch succeeds or fails
    // as a whole. The error text is the RAISE message.
    EXPECT_EQ(row_count(library, "favorite=1"), 0);
}

// A file-system layer for SQLite that counts the syncs of write-ahead logs and passes everything
// else to the default layer. Registered as the default while it lives.
class WalSyncCounter {
  public:
    // The copy of the default VFS keeps every entry except the name and xOpen. szOsFile grows so
    // that SQLite allocates room for File followed by the real file object. The second argument of
    // register makes this layer the default.
    WalSyncCounter() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "wal-sync-counter";
        vfs_.xOpen = &open;
        methods_ = {};
        EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    }
    // Restores the real VFS as the default. Connections opened while the counter lives must be
    // closed before it goes, because their files use methods_.
    ~WalSyncCounter() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    // The counter and its table are static because the C callbacks get no pointer back to this
    // object.
    static int count() { return syncs_.load(); }
    static void reset() { syncs_ = 0; }

  private:
    // base must be the first member, so the sqlite3_file pointer SQLite passes can be cast to
    // File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool wal;
    };
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
        File* ours = reinterpret_cast<File*>(file);
        // ours + 1 is the address just past File, inside the extra bytes reserved through
        // szOsFile.
        ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
        // SQLITE_OPEN_WAL marks the write-ahead log, the only kind of file whose syncs are
        // counted.
        ours->wal = (flags & SQLITE_OPEN_WAL) != 0;
        const int rc = real_->xOpen(real_, name, ours->real, flags, out);
        // When the real open leaves pMethods null, ours must be null as well, so SQLite does not
        // call xClose on a file that was never opened.
        if (ours->real->pMethods) {
            fill_methods(ours->real->pMethods);
            ours->base.pMethods = &methods_;
        } else {
            ours->base.pMethods = nullptr;
        }
        return rc;
    }

    // One table serves every wrapped file and is refilled from the real file's table on each open.
    // The lambdas capture nothing, so they convert to the plain function pointers SQLite expects.
    static void fill_methods(const sqlite3_io_methods* r) {
        methods_.iVersion = r->iVersion;
        methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
            return real(f)->pMethods->xTruncate(real(f), n);
        };
        // The only entry that does more than forward the call: it counts a sync when the file is a
        // log.
        methods_.xSync = [](sqlite3_file* f, int flags) {
            if (reinterpret_cast<File*>(f)->wal) ++syncs_;
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return real(f)->pMethods->xFileSize(real(f), n);
        };
        methods_.xLock = [](sqlite3_file* f, int l) {
            return real(f)->pMethods->xLock(real(f), l);
        };
        methods_.xUnlock = [](sqlite3_file* f, int l) {
            return real(f)->pMethods->xUnlock(real(f), l);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return real(f)->pMethods->xCheckReservedLock(real(f), r);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return real(f)->pMethods->xFileControl(real(f), op, a);
        };
        methods_.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        methods_.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
            return real(f)->pMethods->xShmMap(real(f), p, s, e, m);
        };
        methods_.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return real(f)->pMethods->xShmLock(real(f), o, n, fl);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int d) {
            return real(f)->pMethods->xShmUnmap(real(f), d);
        };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return real(f)->pMethods->xFetch(real(f), o, n, p);
        };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
    }

    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_io_methods methods_{};
    static inline std::atomic<int> syncs_{0};
    // The registered struct must stay alive while it is registered, so it lives inside the counter
    // object.
    sqlite3_vfs vfs_{};
};

TEST_F(CatalogueDatabase, TheUsersOwnChangesReachTheDiskAtCommitScanBatchesNeedNot) {
    // The canonical path makes the scanned paths equal tree + "/a.jpg", which is the path the
    // favourite calls use.
    const QString tree = QFileInfo(dir.path()).canonicalFilePath() + "/fotos";
    testing::write_file(tree + "/a.jpg", testing::library_fixture("no_exif.jpg"));
    // The counter is created before Library, so every connection the library opens goes through
    // the counting layer.
    WalSyncCounter counter;
    Library library(db_path());
    library.scan({tree});
    // Another reader keeps the log open, as the gallery's other work does: closing the last
    // connection would sync everything anyway.
    Connection other = library.connect();
    Statement read = other.prepare("SELECT count(*) FROM images");
    // Stepping once leaves the read open across every case. reset() at the end releases it.
    ASSERT_TRUE(read.step());
    struct Case {
        const char* operation;
        std::function<void()> run;
        bool synced;
    };
    // The order matters: the favourite is set and then cleared, the source is configured and
    // removed, and the final scan adds the row back.
    const Case cases[] = {
        {"favorite", [&] { library.favorite(tree + "/a.jpg", true); }, true},
        {"favorite_many", [&] { library.favorite_many({tree + "/a.jpg"}, false); }, true},
        {"configure_sources", [&] { library.configure_sources({tree}); }, true},
        {"remove_root", [&] { library.remove_root(tree); }, true},
        {"scan", [&] { library.scan({tree}); }, false},
    };
    for (const Case& c : cases) {
        WalSyncCounter::reset();
        c.run();
        // Only whether any log sync happened is compared, not how many there were.
        EXPECT_EQ(WalSyncCounter::count() > 0, c.synced) << c.operation;
    }
    read.reset();
}

TEST_F(CatalogueDatabase, StatisticsOfEmptyAndFilledCatalogue) {
    Library library(db_path());
    // An empty catalogue gives zero counts and empty lists instead of an error.
    Statistics empty = library.statistics();
    EXPECT_EQ(empty.files, 0);
    EXPECT_EQ(empty.bytes, 0);
    EXPECT_EQ(empty.favorites, 0);
    EXPECT_TRUE(empty.formats.isEmpty());
    EXPECT_TRUE(empty.folders.isEmpty());

    add_row(library, "/f/a.jpg", 100);
    add_row(library, "/f/b.jpg", 50);
    add_row(library, "/f/sub/c.jpg", 400);
    library.favorite("/f/b.jpg", true);
    const Statistics stats = library.statistics();
    EXPECT_EQ(stats.files, 3);
    // The byte total covers every row: 100 + 50 + 400 = 550.
    EXPECT_EQ(stats.bytes, 550);
    EXPECT_EQ(stats.favorites, 1);
    ASSERT_EQ(stats.formats.size(), 1);
    EXPECT_EQ(stats.formats[0].ext, "jpg");
    EXPECT_EQ(stats.formats[0].files, 3);
    ASSERT_EQ(stats.folders.size(), 2);
    // A folder counts only its own files, largest first.
    EXPECT_EQ(stats.folders[0].folder, "/f/sub");
    EXPECT_EQ(stats.folders[0].bytes, 400);
    EXPECT_EQ(stats.folders[1].folder, "/f");
    EXPECT_EQ(stats.folders[1].files, 2);
}

TEST_F(CatalogueDatabase, StatisticsKeepTwelveLargestFolders) {
    Library library(db_path());
    // Fifteen folders of 100 to 114 bytes, each holding one file.
    for (int i = 0; i < 15; ++i) add_row(library, QString("/f/d%1/a.jpg").arg(i), 100 + i);
    const Statistics stats = library.statistics();
    // Only the twelve largest are kept, from d14 at 114 down to d3 at 103. d0 to d2 are dropped.
    ASSERT_EQ(stats.folders.size(), 12);
    EXPECT_EQ(stats.folders.front().folder, "/f/d14");
    EXPECT_EQ(stats.folders.back().folder, "/f/d3");
}

TEST_F(CatalogueDatabase, RemoveNestedRootThenOuterRoot) {
    Library library(db_path());
    add_root(library, "/fotos");
    add_root(library, "/fotos/2021");
    add_root(library, "/outros");
    add_row(library, "/fotos/a.jpg", 1);
    add_row(library, "/fotos/viagem/b.jpg", 1);
    add_row(library, "/fotos/2021/c.jpg", 1);
    add_row(library, "/fotos/2021/praia/d.jpg", 1);
    add_row(library, "/fotos2/e.jpg", 1);
    add_row(library, "/outros/f.jpg", 1);

    // The root entry is removed, but its rows stay because /fotos still covers them, so the count
    // of removed rows is 0.
    EXPECT_EQ(library.remove_root("/fotos/2021"), 0);  // still covered by /fotos
    EXPECT_EQ(library.roots(), QStringList({"/fotos", "/outros"}));
    EXPECT_EQ(row_count(library), 6);

    add_root(library, "/fotos/2021");
    // Rows below /fotos are removed unless another remaining root covers them: a.jpg and
    // viagem/b.jpg go, while 2021's rows stay. An unknown root removes nothing.
    EXPECT_EQ(library.remove_root("/fotos"), 2);  // a.jpg and viagem/b.jpg
    EXPECT_TRUE(has_row(library, "/fotos/2021/praia/d.jpg"));
    EXPECT_TRUE(has_row(library, "/fotos2/e.jpg"));  // not below /fotos
    EXPECT_EQ(library.roots(), QStringList({"/fotos/2021", "/outros"}));
    EXPECT_EQ(library.remove_root("/nunca"), 0);
}

TEST_F(CatalogueDatabase, RemoveRootMatchesSpecialCharactersLiterally) {
    Library library(db_path());
    // LIKE-style wildcards, quotes and letters beyond ASCII and beyond UTF-16's first plane must
    // neither widen nor narrow the subtree.
    const QString root = QString::fromUtf8("/f/50% a_b 'q' \"d\" Ação 📷");
    add_root(library, root);
    add_row(library, root + "/x.jpg", 1);
    add_row(library, root + "/sub/y.jpg", 1);
    add_row(library, QString::fromUtf8("/f/50X aXb 'q' \"d\" Ação 📷/z.jpg"), 1);
    // root + "2" shares the root's text but not its separator, so it must stay outside the
    // subtree.
    add_row(library, root + "2/w.jpg", 1);
    // Only x.jpg and sub/y.jpg are removed, leaving the X variant and the "2" folder.
    EXPECT_EQ(library.remove_root(root), 2);
    EXPECT_EQ(row_count(library), 2);
}

TEST(CatalogueSubtree, PrefixIsCountedInCharacters) {
    struct Case {
        QString root;
        QString prefix;
        qint64 length;
    };
    const QChar sep = separator();
    const QString drive = IS_WIN ? QStringLiteral("c:\\") : QStringLiteral("/");
    // The prefix always ends in exactly one separator, so doubled trailing separators collapse.
    // Its length counts code points: "é📷" plus the separator counts 3, although the emoji takes
    // two UTF-16 units.
    const Case cases[] = {
        {drive, drive, 1 + (IS_WIN ? 2 : 0)},
        {drive + "fotos", drive + "fotos" + sep, drive.size() + 6},
        {drive + "fotos" + sep + sep, drive + "fotos" + sep, drive.size() + 6},
        {drive + QString::fromUtf8("é📷"), drive + QString::fromUtf8("é📷") + sep, drive.size() + 3},
    };
    for (const Case& c : cases) {
        const Subtree subtree = subtree_of(c.root);
        EXPECT_EQ(subtree.prefix, c.prefix) << c.root.toStdString();
        EXPECT_EQ(subtree.prefix_length, c.length) << c.root.toStdString();
    }
}

TEST_F(CatalogueDatabase, SubtreeOfFotosExcludesFotos2AndRootCoversAll) {
    Library library(db_path());
    const QString base = IS_WIN ? "c:\\" : "/";
    const QChar sep = separator();
    for (const QString& folder :
         {base + "fotos", base + "fotos" + sep + "viagem", base + "fotos2", base + "outra"}) {
        add_row(library, folder + sep + "a.jpg", 1);
    }
    // SUBTREE_CONDITION takes the root, the prefix length and the prefix, in that order, so the
    // bindings must follow that order.
    auto matching = [&](const QString& root) {
        const Subtree subtree = subtree_of(root);
        return row_count(library, QStringLiteral("(") + SUBTREE_CONDITION + ")",
                         {subtree.root, subtree.prefix_length, subtree.prefix});
    };
    // /fotos matches its own file and viagem's file but not /fotos2. The drive root matches all
    // four rows.
    EXPECT_EQ(matching(base + "fotos"), 2);
    EXPECT_EQ(matching(base), 4);
}

TEST(CataloguePathForms, CanonicalResolvesTextually) {
    if constexpr (IS_WIN) {
        EXPECT_EQ(canonical("D:/Fotos/Viagem/IMG_0001.JPG"), "d:\\fotos\\viagem\\img_0001.jpg");
        EXPECT_EQ(canonical("C:\\fotos\\..\\x\\.\\y"), "c:\\x\\y");
    } else {
        struct Case {
            const char* in;
            const char* out;
        };
        // The resolution is purely textual: ".." and "." are folded, doubled and trailing slashes
        // drop, ".." above the root stays at the root, and case is kept.
        const Case cases[] = {
            {"/a/b/../c", "/a/c"}, {"/a//b/./c/", "/a/b/c"}, {"/", "/"},
            {"/..", "/"},          {"/../x", "/x"},          {"/Fotos/IMG.JPG", "/Fotos/IMG.JPG"}};
        for (const Case& c : cases) EXPECT_EQ(canonical(c.in), c.out) << c.in;
        // A relative path is made absolute against the current folder.
        EXPECT_EQ(canonical("rel/x"), QDir::currentPath() + "/rel/x");
    }
}

TEST(CataloguePathForms, PhotoRootFollowsLinksCanonicalDoesNot) {
    if constexpr (IS_WIN) GTEST_SKIP() << "symbolic links need privileges on Windows";
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath() + "/real";
    QDir().mkpath(real + "/inner");
    ASSERT_TRUE(QFile::link(real, dir.path() + "/link"));
    // photo_root resolves the link even when the last part does not exist yet, keeping that part
    // as it was written.
    EXPECT_EQ(photo_root(dir.path() + "/link/inner"), real + "/inner");
    EXPECT_EQ(photo_root(dir.path() + "/link/not-yet"), real + "/not-yet");
    // canonical keeps the link in the path and only folds "..", so the result still goes through
    // the link.
    EXPECT_EQ(canonical(dir.path() + "/link/inner/.."), dir.path() + "/link");
}

}  // namespace
}  // namespace orvane::library
