// Scans of small synthetic trees: what is catalogued, what is never walked, what is pruned and
// when, and how metadata is reused.
#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "library/library_error.h"
#include "library/scanner.h"
#include "library/schema.h"
#include "library/short_texts.h"
#include "support/env_guard.h"

// Every open() of the catalogue's own code passes through here: while a folder is watched, its
// first opening runs the watched action once, on the lister's thread, before it is listed.
namespace {
std::atomic<bool> watching{false};
QByteArray watched_folder;
std::function<void()> on_watched_open;
}  // namespace

extern "C" int open(const char* name, int flags, ...) {
    using Open = int (*)(const char*, int, ...);
    static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (watching.load() && watched_folder == name && watching.exchange(false)) on_watched_open();
    return real(name, flags, mode);
}

namespace orvane::library {
namespace {

using testing::has_row;
using testing::library_fixture;
using testing::row_count;
using testing::scalar;
using testing::set_mtime_ns;
using testing::write_file;

class Scan : public ::testing::Test {
  protected:
    QString path(const QString& relative) const { return base + "/fotos/" + relative; }
    QString root() const { return base + "/fotos"; }
    void put(const QString& relative, const char* fixture = "no_exif.jpg") {
        write_file(path(relative), library_fixture(fixture));
    }
    ScanResult scan(const QStringList& roots, const CancelFlag& cancel = {}) {
        reports.clear();
        return library.scan(roots, cancel, [this](qint64 count, qint64 errors, const QString& f) {
            reports.push_back({count, errors, f});
        });
    }
    QVariant column(const QString& file, const QString& name) const {
        return scalar(library, "SELECT " + name + " FROM images WHERE path=?", {file});
    }

    struct Report {
        qint64 count;
        qint64 errors;
        QString folder;
    };
    QTemporaryDir dir;
    QString base = QFileInfo(dir.path()).canonicalFilePath();
    Library library{dir.filePath("data/biblioteca.sqlite3")};
    std::vector<Report> reports;
};

TEST_F(Scan, CataloguesSupportedFilesWithTheirFacts) {
    const QString odd = QString::fromUtf8("50% a_b 'q' Ação");
    put("IMG_0001.JPG", "dated_gps.jpg");
    put(".jpg");
    put(odd + "/foto.png");
    write_file(path("notes.txt"), "not an image");
    write_file(path("noext"), "x");
    set_mtime_ns(path("IMG_0001.JPG"), 1625423412123456789LL);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    const ScanResult result = scan({root()});
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(library.roots(), QStringList({root()}));
    EXPECT_EQ(row_count(library), 3);

    const QString img = path("IMG_0001.JPG");
    EXPECT_EQ(column(img, "folder").toString(), root());
    EXPECT_EQ(column(img, "name").toString(), "IMG_0001.JPG");
    EXPECT_EQ(column(img, "ext").toString(), "jpg");
    EXPECT_EQ(column(img, "size").toLongLong(), library_fixture("dated_gps.jpg").size());
    EXPECT_EQ(column(img, "mtime").toLongLong(), 1625423412123456789LL);
    EXPECT_EQ(column(img, "captured").toString(), "2021-07-04");
    EXPECT_NEAR(column(img, "latitude").toDouble(), -23.55, 1e-9);
    EXPECT_EQ(column(img, "metadata_read").toInt(), TAGS_READ);
    EXPECT_EQ(column(img, "favorite").toInt(), 0);
    const QString seen = column(img, "seen").toString();
    EXPECT_NEAR(seen.toLongLong() / 1000000, before, 60000) << seen.toStdString();
    EXPECT_EQ(column(path(".jpg"), "ext").toString(), "");
    EXPECT_FALSE(column(path(".jpg"), "captured").isValid());
    EXPECT_EQ(column(path(odd + "/foto.png"), "folder").toString(), path(odd));

    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().count, 3);
    EXPECT_EQ(reports.back().folder, "");
}

// Times past the nanosecond count's end (April 2262) are stored at that end, not wrapped around to
// a date in 1715; the times just before it stay exact.
TEST_F(Scan, ModificationTimesBeyondTheNanosecondRangeAreSaturated) {
    constexpr qint64 LAST = std::numeric_limits<qint64>::max();
    struct Case {
        const char* file;
        time_t seconds;
        long nanoseconds;
        qint64 stored;
    };
    const Case cases[] = {
        {"last.jpg", LAST / 1000000000, LAST % 1000000000, LAST},
        {"past_last.jpg", LAST / 1000000000, LAST % 1000000000 + 1, LAST},
        {"year_2300.jpg", 10413792000, 0, LAST},
    };
    for (const Case& c : cases) {
        put(c.file);
        const timespec times[2] = {{c.seconds, c.nanoseconds}, {c.seconds, c.nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(c.file)).constData(), times, 0), 0)
            << c.file;
    }
    scan({root()});
    for (const Case& c : cases)
        EXPECT_EQ(column(path(c.file), "mtime").toLongLong(), c.stored) << c.file;
}

TEST_F(Scan, FavouriteSurvivesRescanOfAChangedFile) {
    put("a.jpg");
    scan({root()});
    library.favorite(path("a.jpg"), true);
    put("a.jpg", "dated_gps.jpg");
    EXPECT_EQ(scan({root()}).count, 1);
    EXPECT_EQ(column(path("a.jpg"), "favorite").toInt(), 1);
    EXPECT_EQ(column(path("a.jpg"), "captured").toString(), "2021-07-04");
}

TEST_F(Scan, LinksAreNeverFollowedAndALinkedRootIsWalkedAtItsTarget) {
    put("real/a.jpg");
    write_file(base + "/fora/b.jpg", library_fixture("no_exif.jpg"));
    write_file(base + "/fora/sub/c.jpg", library_fixture("no_exif.jpg"));
    ASSERT_TRUE(QFile::link(base + "/fora", path("pasta-link")));
    ASSERT_TRUE(QFile::link(base + "/fora/b.jpg", path("arquivo-link.jpg")));
    ASSERT_TRUE(QFile::link(root(), base + "/atalho"));

    const ScanResult result = scan({base + "/atalho"});
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(library.roots(), QStringList({root()}));
    EXPECT_EQ(row_count(library), 1);
    EXPECT_TRUE(has_row(library, path("real/a.jpg")));
}

TEST_F(Scan, NestedRootsAreBothRegisteredButWalkedOnce) {
    put("a.jpg");
    put("2021/b.jpg");
    put("2021/praia/c.jpg");
    const ScanResult result = scan({path("2021"), root(), path("2021/")});
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(library.roots(), QStringList({root(), path("2021")}));
    EXPECT_EQ(row_count(library), 3);
}

TEST_F(Scan, SkippedAndProgramFoldersAreNotWalkedAndTheirRowsGo) {
    put("a.jpg");
    put("Node_Modules/x.jpg");
    put("app/y.jpg");
    write_file(path("app/setup.exe"), "MZ");
    write_file(path("app/core.dll"), "MZ");
    put("projeto/z.jpg");
    EXPECT_EQ(scan({root()}).count, 2);  // a.jpg and projeto/z.jpg
    EXPECT_TRUE(has_row(library, path("projeto/z.jpg")));

    // The folder turns out to be a program's: its rows go at the next scan's clean-up.
    write_file(path("projeto/package.json"), "{}");
    EXPECT_EQ(scan({root()}).count, 1);
    EXPECT_FALSE(has_row(library, path("projeto/z.jpg")));
    EXPECT_EQ(row_count(library), 1);
}

TEST_F(Scan, DrivesProgramFoldersAndMissingFoldersAreRefused) {
    put("a.jpg");
    write_file(base + "/home/AppData/Local/fotos/b.jpg", library_fixture("no_exif.jpg"));
    const ScanResult result =
        scan({"/", base + "/home/AppData/Local/fotos", base + "/nada", path("a.jpg"), root()});
    EXPECT_EQ(result.errors, 4);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(library.roots(), QStringList({root()}));
}

TEST_F(Scan, TheProgramsDataTrashesCachesAndSystemTreesAreNeverCatalogued) {
    // The temporary folder plays the user's home, holding the program's data directory.
    const testing::EnvGuard home("HOME", base.toUtf8());
    const testing::EnvGuard state("XDG_STATE_HOME", (base + "/.local/state").toUtf8());
    const testing::EnvGuard data("XDG_DATA_HOME", QByteArray());
    const testing::EnvGuard cache("XDG_CACHE_HOME", QByteArray());
    put("a.jpg");
    for (const char* skipped :
         {".local/state/orvane-photos/miniaturas/0f3a.jpg", ".local/share/Trash/files/apagada.jpg",
          ".cache/thumbnails/b.jpg", "pendrive/.Trash-1000/files/c.jpg", "pendrive/.Trash/d.jpg"})
        write_file(base + "/" + skipped, library_fixture("no_exif.jpg"));
    // Every rescan of the home finds the same photo, never the program's thumbnails of it.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(scan({base}).count, 1);
        EXPECT_EQ(row_count(library), 1);
    }
    EXPECT_TRUE(has_row(library, path("a.jpg")));
    const ScanResult refused = scan({"/etc", base + "/.cache", base + "/.local/share/Trash"});
    EXPECT_EQ(refused.errors, 3);
    EXPECT_EQ(refused.count, 0);
    EXPECT_EQ(library.roots(), QStringList({base}));
}

TEST_F(Scan, VanishedFilesAndFoldersArePruned) {
    put("a.jpg");
    put("b.jpg");
    put("viagem/c.jpg");
    put("viagem/dia2/d.jpg");
    EXPECT_EQ(scan({root()}).count, 4);
    QFile::remove(path("b.jpg"));
    QDir(path("viagem")).removeRecursively();
    const ScanResult result = scan({root()});
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(row_count(library), 1);
    EXPECT_TRUE(has_row(library, path("a.jpg")));
}

// A scan that changed rows, and a source removal, leave the short texts counted, so that the
// searches that follow need not read every row.
TEST_F(Scan, ScansAndSourceRemovalLeaveTheShortTextsCounted) {
    auto expect_counted = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const QString text : {"a.", "b.", "c"}) {
            Connection db = library.connect();
            const std::optional<ShortTexts::Count> counted = ShortTexts::rows_holding(db, text);
            ASSERT_TRUE(counted.has_value()) << text.toStdString();
            EXPECT_EQ(counted->rows, row_count(library, QString("instr(lower(name),'%1')>0 OR "
                                                                "instr(lower(folder),'%1')>0")
                                                            .arg(text)));
        }
    };
    put("a.jpg");
    put("viagem/c.jpg");
    scan({root()});
    expect_counted("first scan");
    QFile::remove(path("a.jpg"));
    put("b.jpg");
    scan({root()});
    expect_counted("rescan");
    EXPECT_EQ(library.remove_root(root()), 2);
    expect_counted("source removed");
}

// A scan that writes more rows than the log of changes holds (a first scan of a large source)
// takes the log into the counts as it goes: at its last report, before the counting at its end,
// the log is short and the counts are in use and right.
TEST_F(Scan, ALongScanKeepsTheShortTextsInUse) {
    const QByteArray photo = library_fixture("no_exif.jpg");
    constexpr int FILES = ShortTexts::KEEP_UP_ENTRIES + 500;
    for (int i = 0; i < FILES; ++i)
        write_file(path(QString("pasta%1/IMG_%2.jpg").arg(i / 1000).arg(i)), photo);
    qint64 logged = -1;
    std::optional<ShortTexts::Count> counted;
    qint64 plain = -1;
    library.scan({root()}, {}, [&](qint64 count, qint64, const QString&) {
        if (count < FILES) return;
        Connection db = library.connect();
        Statement entries = db.prepare("SELECT count(*) FROM image_text_log");
        logged = entries.step() ? entries.integer(0) : -1;
        counted = ShortTexts::rows_holding(db, "9");
        plain = row_count(library, "instr(lower(name),'9')>0 OR instr(lower(folder),'9')>0");
    });
    ASSERT_EQ(row_count(library), FILES);
    EXPECT_GE(logged, 0);
    EXPECT_LT(logged, ShortTexts::KEEP_UP_ENTRIES + BATCH_SIZE);
    ASSERT_TRUE(counted.has_value());
    EXPECT_EQ(counted->rows, plain);
}

TEST_F(Scan, ASourceUnpluggedDuringTheScanKeepsItsRows) {
    // The drive is a source of its own, registered as present when the scan starts; it goes away
    // before its walk, or in the middle of it.
    struct Case {
        const char* name;
        const char* unplugged_at;  // the folder whose opening pulls the drive out
    };
    const Case cases[] = {{"before its walk", "a-fotos"}, {"during its walk", "b-drive/viagem"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(base + "/b-gone").removeRecursively();
        QDir(base).rename("b-gone", "b-drive");
        for (const char* name : {"a-fotos/a.jpg", "b-drive/x.jpg", "b-drive/viagem/y.jpg",
                                 "b-drive/viagem/z.jpg", "b-drive/praia/w.jpg"})
            write_file(base + "/" + name, library_fixture("no_exif.jpg"));
        const QStringList roots = {base + "/a-fotos", base + "/b-drive"};
        ASSERT_EQ(scan(roots).count, 5);
        watched_folder = QFile::encodeName(base + "/" + c.unplugged_at);
        on_watched_open = [&] { ASSERT_TRUE(QDir(base).rename("b-drive", "b-gone")); };
        watching = true;
        const ScanResult result = scan(roots);
        const bool fired = !watching.exchange(false);
        ASSERT_TRUE(fired) << c.unplugged_at << " was never opened";
        EXPECT_GE(result.errors, 1);
        EXPECT_EQ(row_count(library), 5) << "the rows of the unplugged drive stay";
        EXPECT_TRUE(has_row(library, base + "/b-drive/viagem/z.jpg"));
    }
}

TEST_F(Scan, RescanStampsEveryFoundRowAndPrunesOnlyTheVanished) {
    // More files than a batch and than one listing chunk, so that stamps are written in several
    // groups; new and changed files make the lookups leave the stored order.
    for (int i = 0; i < 700; ++i) put(QString("f%1.jpg").arg(i));
    put("outra/x.jpg");
    ASSERT_EQ(scan({root()}).count, 701);
    const QString old_stamp = column(path("f0.jpg"), "seen").toString();
    for (int i : {3, 300, 650}) QFile::remove(path(QString("f%1.jpg").arg(i)));
    put("novo1.jpg");
    put("novo2.jpg");
    set_mtime_ns(path("f10.jpg"), 1500000000000000000LL);

    const ScanResult result = scan({root()});
    EXPECT_EQ(result.count, 700);
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(row_count(library), 700);
    EXPECT_FALSE(has_row(library, path("f300.jpg")));
    EXPECT_TRUE(has_row(library, path("novo2.jpg")));
    EXPECT_EQ(column(path("f10.jpg"), "mtime").toLongLong(), 1500000000000000000LL);
    EXPECT_EQ(scalar(library, "SELECT count(DISTINCT seen) FROM images").toInt(), 1);
    EXPECT_NE(column(path("f0.jpg"), "seen").toString(), old_stamp);
}

TEST_F(Scan, NamesThatAreNotUtf8DoNotStopTheirFolderFromBeingPruned) {
    put("a.jpg");
    put("b.jpg");
    ASSERT_EQ(scan({root()}).count, 2);
    QFile::remove(path("b.jpg"));
    // A Latin-1 file name and a Latin-1 folder name, as older cameras and archives leave them.
    const QByteArray folder = QFile::encodeName(root());
    write_file(QFile::decodeName(folder + "/ok.jpg"), library_fixture("no_exif.jpg"));
    const int fd = ::open((folder + "/f\xe9rias.jpg").constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::mkdir((folder + "/ver\xe3o").constData(), 0755), 0);

    const ScanResult result = scan({root()});
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(result.count, 2);  // a.jpg and ok.jpg
    EXPECT_FALSE(has_row(library, path("b.jpg")));
    EXPECT_EQ(row_count(library), 2);
}

TEST_F(Scan, RowsRenumberedDuringTheScanAreStampedByPath) {
    // Another connection renumbers rows (as VACUUM may) after the scan has read the folder's rows
    // and before it stamps the unchanged ones. A trigger does it at the right moment: when the
    // scan writes the new file of the same folder, just before the stamps.
    put("guardada.jpg");
    put("sumida.jpg");
    scan({root()});
    library.favorite(path("guardada.jpg"), true);
    QFile::remove(path("sumida.jpg"));
    put("nova.jpg");
    {
        Connection db = library.connect();
        db.execute(
            "CREATE TRIGGER renumber AFTER INSERT ON images WHEN new.name='nova.jpg' BEGIN "
            "UPDATE images SET rowid=-1 WHERE name='guardada.jpg'; "
            "UPDATE images SET rowid=(SELECT max(rowid)+1 FROM images) WHERE name='sumida.jpg'; "
            "UPDATE images SET rowid=(SELECT max(rowid)+1 FROM images) WHERE rowid=-1; END");
    }
    const ScanResult result = scan({root()});
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.errors, 0);
    EXPECT_TRUE(has_row(library, path("guardada.jpg")));
    EXPECT_EQ(column(path("guardada.jpg"), "favorite").toInt(), 1);
    EXPECT_TRUE(has_row(library, path("nova.jpg")));
    EXPECT_FALSE(has_row(library, path("sumida.jpg")));
}

TEST(CatalogueSqlite, NoStatementNeedsTheJsonFunctions) {
    // Every statement that any catalogue connection prepares during a scan, a rescan, the
    // queries and the duplicate search is watched: none may use the JSON functions, which older
    // or smaller SQLite builds lack.
    static std::atomic<int> json_uses{0};
    const auto watch = +[](sqlite3* db, char**, const sqlite3_api_routines*) -> int {
        sqlite3_set_authorizer(
            db,
            [](void*, int action, const char* a, const char* b, const char*, const char*) {
                for (const char* name : {a, b}) {
                    if (name && QByteArray(name).toLower().startsWith("json")) ++json_uses;
                }
                Q_UNUSED(action);
                return SQLITE_OK;
            },
            nullptr);
        return SQLITE_OK;
    };
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(watch)), SQLITE_OK);
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath() + "/fotos";
    for (int i = 0; i < 30; ++i)
        write_file(QString("%1/d%2/f%3.jpg").arg(root).arg(i % 3).arg(i),
                   library_fixture("no_exif.jpg"));
    {
        Library library(dir.filePath("biblioteca.sqlite3"));
        EXPECT_EQ(library.scan({root}).count, 30);
        EXPECT_EQ(library.scan({root}).count, 30);
        EXPECT_EQ(library.query({.search = "f1.jpg", .folder = root}).total, 1);
        library.find_duplicates();
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watch));
    EXPECT_EQ(json_uses.load(), 0);
}

TEST_F(Scan, UnchangedFilesKeepTheirMetadataChangedFilesAreReadAgain) {
    // Two fixtures of the same size: swapping the contents while keeping the time shows whether
    // the file was opened again.
    const QByteArray first = library_fixture("dated_gps.jpg");
    const QByteArray second = library_fixture("latitude_91.jpg");
    ASSERT_EQ(first.size(), second.size());
    write_file(path("a.jpg"), first);
    const qint64 stamp = 1600000000000000000LL;
    set_mtime_ns(path("a.jpg"), stamp);
    scan({root()});
    ASSERT_EQ(column(path("a.jpg"), "captured").toString(), "2021-07-04");

    write_file(path("a.jpg"), second);
    set_mtime_ns(path("a.jpg"), stamp);
    scan({root()});
    EXPECT_EQ(column(path("a.jpg"), "captured").toString(), "2021-07-04");
    EXPECT_TRUE(column(path("a.jpg"), "latitude").isValid());

    set_mtime_ns(path("a.jpg"), stamp + 1);
    scan({root()});
    EXPECT_EQ(column(path("a.jpg"), "captured").toString(), "2020-01-02");
    EXPECT_FALSE(column(path("a.jpg"), "latitude").isValid());
}

TEST_F(Scan, RowsFromBeforeTheMetadataColumnsAreReadOnce) {
    put("a.jpg", "dated_gps.jpg");
    scan({root()});
    {
        Connection db = library.connect();
        db.execute(
            "UPDATE images SET captured=NULL, latitude=NULL, longitude=NULL, metadata_read=0");
    }
    scan({root()});
    EXPECT_EQ(column(path("a.jpg"), "captured").toString(), "2021-07-04");
    EXPECT_EQ(column(path("a.jpg"), "metadata_read").toInt(), TAGS_READ);
}

TEST_F(Scan, CancelledBeforeStartChangesNothing) {
    put("a.jpg");
    const CancelFlag cancel = make_cancel_flag();
    cancel->store(true);
    const ScanResult result = scan({root()}, cancel);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.errors, 0);
    EXPECT_TRUE(library.roots().isEmpty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].folder, "");
}

TEST_F(Scan, CancelledScanPrunesNothing) {
    // Many files in the root so that its listing spans many batches, one file and one folder
    // that will vanish.
    for (int i = 0; i < 3000; ++i) put(QString("f%1.jpg").arg(i));
    ASSERT_EQ(scan({root()}).count, 3000);

    // Another connection takes the write lock as soon as the scan has committed its first batch
    // of the root's listing, so the scan waits inside that listing; it is cancelled meanwhile.
    // That connection never waits for locks: it tries again at once, so it takes the lock in a
    // gap between two of the scan's transactions. On a busy machine the scan may still reach
    // the end of the root's listing first; such an attempt proves nothing and is repeated.
    for (int attempt = 0; attempt < 10; ++attempt) {
        put("vai-sumir.jpg");
        put("sumida/x.jpg");
        ASSERT_EQ(scan({root()}).count, 3002);
        const QString old_stamp = column(path("f0.jpg"), "seen").toString();
        QFile::remove(path("vai-sumir.jpg"));
        QDir(path("sumida")).removeRecursively();

        const CancelFlag cancel = make_cancel_flag();
        ScanResult result;
        std::thread worker([&] { result = library.scan({root()}, cancel); });
        {
            Connection blocker(library.path(), 0);
            Statement fresh = blocker.prepare("SELECT 1 FROM images WHERE seen<>? LIMIT 1");
            for (bool started = false; !started;) {
                fresh.bind(1, old_stamp);
                started = fresh.step();
                fresh.reset();
            }
            for (bool locked = false; !locked;) {
                try {
                    blocker.begin_write();
                    locked = true;
                } catch (const DatabaseError&) {
                }
            }
            cancel->store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            blocker.commit();
        }
        worker.join();
        if (result.count >= 3000) continue;  // the root's listing had ended

        EXPECT_GT(result.count, 0);
        EXPECT_TRUE(has_row(library, path("vai-sumir.jpg")));
        EXPECT_TRUE(has_row(library, path("sumida/x.jpg")));
        // The next complete scan prunes both.
        EXPECT_EQ(scan({root()}).count, 3000);
        EXPECT_FALSE(has_row(library, path("vai-sumir.jpg")));
        EXPECT_FALSE(has_row(library, path("sumida/x.jpg")));
        return;
    }
    FAIL() << "in ten attempts the cancel never came inside the root's listing";
}

}  // namespace
}  // namespace orvane::library
