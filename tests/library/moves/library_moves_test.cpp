// The catalogue following files that the library window moved or copied: rows take their new
// place and keep everything else, leave when their new place is not catalogued, and copies get
// their original's row.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "catalogue_test_support.h"
#include "library/library.h"
#include "library/path_forms.h"

namespace orvane::testing {
namespace {

using library::Library;
using library::PathChange;
using library::QueryOptions;

// The fingerprint stored for praia.jpg in SetUp; later checks compare the image_hash rows of moved
// and copied photos against this same value.
constexpr qint64 HASH = 0x0123456789abcdefLL;

class LibraryMoves : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        // photo() and every expected folder are built from this root, so they take the same form
        // as the paths the catalogue stores.
        root = library::photo_root(scratch.filePath(QStringLiteral("fotos")));
        for (const char* name : {"praia.jpg", "serra.jpg", "rio.jpg"})
            write_file(photo(QString::fromLatin1(name)), QByteArray("jpeg ") + name);
        // The catalogue file sits beside the photos in the scratch folder and is removed with it.
        catalogue = std::make_unique<Library>(scratch.filePath(QStringLiteral("c.sqlite3")));
        catalogue->configure_sources({root});
        catalogue->scan({root});
        // The scan must have seen all three photos before any state is layered on top of them.
        ASSERT_EQ(row_count(*catalogue), 3);
        // Only praia.jpg is a favourite, which is why statistics().favorites and the favourite
        // queries later expect exactly 1.
        catalogue->favorite(photo(QStringLiteral("praia.jpg")), true);
        // What a scan and the fingerprint step would have stored for it.
        library::Connection db = catalogue->connect();
        db.begin_write();
        library::Statement facts = db.prepare(
            "UPDATE images SET captured='2021-07-04 10:00:00',latitude=-22.9,longitude=-43.2 "
            "WHERE path=?");
        facts.bind(1, photo(QStringLiteral("praia.jpg")));
        facts.run();
        // The hash row takes path, size and mtime from the photo's own images row, so it describes
        // the file as the scan left it; p0 to p3 get the fixed values 1 to 4.
        library::Statement hash = db.prepare(
            "INSERT OR REPLACE INTO image_hash(path,size,mtime,hash,p0,p1,p2,p3) SELECT "
            "path,size,mtime,?,1,2,"
            "3,4 FROM images WHERE path=?");
        // Placeholder 1 is the hash and placeholder 2 is the path, in the order they appear in the
        // statement.
        hash.bind(1, HASH).bind(2, photo(QStringLiteral("praia.jpg")));
        hash.run();
        // Committed before any test reads the catalogue.
        db.commit();
    }

    QString photo(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    // The file goes where the change says, as the window moves it.
    void move_file(const QString& from, const QString& to) {
        // The target folders (2021, fora, .venv, x) do not exist yet, and rename fails without
        // them. It also fails when the target exists, which is why the stale-row test removes
        // rio.jpg first.
        QDir().mkpath(QFileInfo(to).absolutePath());
        ASSERT_TRUE(QFile::rename(from, to)) << to.toStdString();
    }

    // Returns the number of rows matching a search text with all other query options left at their
    // defaults.
    qint64 found(const QString& search) const {
        QueryOptions options;
        options.search = search;
        return catalogue->query(options).total;
    }

    QTemporaryDir scratch;
    QString root;
    std::unique_ptr<Library> catalogue;
};

// The cases run in sequence on one file, each starting where the previous one left it. The last
// case returns it to the root under a name that differs from the first only in letter case.
TEST_F(LibraryMoves, RowsFollowTheirFilesAndKeepEverythingElse) {
    struct Case {
        const char* what;
        QString to;  // relative to the root
        QString folder;
        QString name;
    };
    const QList<Case> cases = {
        {"into a subfolder", QStringLiteral("2021/praia.jpg"), QStringLiteral("2021"),
         QStringLiteral("praia.jpg")},
        {"renamed with a number", QStringLiteral("2021/praia (2).jpg"), QStringLiteral("2021"),
         QStringLiteral("praia (2).jpg")},
        {"back to the root", QStringLiteral("Praia.JPG"), QString(), QStringLiteral("Praia.JPG")},
    };
    // Tracks the photo's path from one case to the next.
    QString current = photo(QStringLiteral("praia.jpg"));
    // The rating and keywords are set once, before any move; every case checks they are still
    // there.
    catalogue->set_rating({current}, 4);
    catalogue->set_keywords(current, {QStringLiteral("mar"), QStringLiteral("férias")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString to = photo(c.to);
        move_file(current, to);
        // A return of 1 means the one listed move was applied to the catalogue.
        EXPECT_EQ(catalogue->follow_moves({{current, to}}), 1);
        EXPECT_FALSE(has_row(*catalogue, current));
        ASSERT_TRUE(has_row(*catalogue, to));
        // An empty folder in a case stands for the root itself.
        const QString folder = c.folder.isEmpty() ? root : photo(c.folder);
        EXPECT_EQ(scalar(*catalogue, "SELECT folder FROM images WHERE path=?", {to}).toString(),
                  folder);
        EXPECT_EQ(scalar(*catalogue, "SELECT name FROM images WHERE path=?", {to}).toString(),
                  c.name);
        // The extension is expected in lower case even for Praia.JPG.
        EXPECT_EQ(scalar(*catalogue, "SELECT ext FROM images WHERE path=?", {to}).toString(),
                  QStringLiteral("jpg"));
        // One query checks the favourite flag, the capture time and the position together.
        EXPECT_EQ(row_count(*catalogue,
                            "path=? AND favorite=1 AND captured='2021-07-04 10:00:00' AND "
                            "latitude=-22.9 AND longitude=-43.2",
                            {to}),
                  1);
        EXPECT_EQ(scalar(*catalogue, "SELECT hash FROM image_hash WHERE path=?", {to}).toLongLong(),
                  HASH);
        EXPECT_EQ(row_count(*catalogue, "path=? AND rating=4", {to}), 1);
        EXPECT_EQ(catalogue->keywords_of(to),
                  QStringList({QStringLiteral("mar"), QStringLiteral("férias")}));
        current = to;
    }
    // Counts and searches see the photo under its new name only: long texts through the trigram
    // index, short ones through the counts.
    EXPECT_EQ(catalogue->statistics().files, 3);
    EXPECT_EQ(catalogue->statistics().favorites, 1);
    EXPECT_EQ(found(QStringLiteral("praia (2)")), 0);
    EXPECT_EQ(found(QStringLiteral("Praia.JPG")), 1);
    // Nothing matches 2021 once the photo has left that folder.
    EXPECT_EQ(found(QStringLiteral("2021")), 0);
    EXPECT_EQ(found(QStringLiteral("ai")), 1);  // only "praia" holds it
    QueryOptions favourites;
    favourites.favorite = true;
    EXPECT_EQ(catalogue->query(favourites).total, 1);
}

// In every case the row disappears: follow_moves reports 0, yet the old path's row is gone as
// well.
TEST_F(LibraryMoves, RowsLeaveWhenTheirNewPlaceIsNotCatalogued) {
    struct Case {
        const char* what;
        QString to;
    };
    const QList<Case> cases = {
        {"outside every source", scratch.filePath(QStringLiteral("fora/serra.jpg"))},
        {"into a folder never walked", photo(QStringLiteral(".venv/serra.jpg"))},
        {"under a name that is no photo", photo(QStringLiteral("serra.jpg.txt"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case recreates serra.jpg and rescans it, because the previous case removed its row.
        const QString from = photo(QStringLiteral("serra.jpg"));
        write_file(from, "jpeg serra");
        catalogue->scan({root});
        ASSERT_TRUE(has_row(*catalogue, from));
        move_file(from, c.to);
        EXPECT_EQ(catalogue->follow_moves({{from, c.to}}), 0);
        EXPECT_FALSE(has_row(*catalogue, from));
        EXPECT_FALSE(has_row(*catalogue, c.to));
        EXPECT_EQ(found(QStringLiteral("serra")), 0);
        // The moved file is removed so that no stray copy of serra remains for the later cases.
        QFile::remove(c.to);
    }
}

TEST_F(LibraryMoves, StaleRowAtTheNewPlaceIsReplacedAndUnknownFilesArePassedOver) {
    // rio.jpg left the disk without a scan; praia.jpg now takes its name.
    const QString from = photo(QStringLiteral("praia.jpg"));
    const QString to = photo(QStringLiteral("rio.jpg"));
    // Deleting rio.jpg without a scan leaves its row stale, and it also frees the name for the
    // rename.
    QFile::remove(to);
    move_file(from, to);
    const QString stranger = photo(QStringLiteral("nunca.jpg"));
    // The first pair names a file the catalogue has never seen and is skipped. The count of 1
    // covers praia.jpg alone.
    EXPECT_EQ(
        catalogue->follow_moves({{stranger, photo(QStringLiteral("x/nunca.jpg"))}, {from, to}}), 1);
    // The three rows lose the stale rio.jpg row and keep praia's, now under rio.jpg's path: 3 − 1
    // = 2.
    EXPECT_EQ(row_count(*catalogue), 2);
    EXPECT_EQ(row_count(*catalogue, "path=? AND favorite=1", {to}), 1);
    // Searching rio now finds praia's former row under its new path.
    EXPECT_EQ(found(QStringLiteral("rio")), 1);
    EXPECT_EQ(found(QStringLiteral("praia")), 0);
    // A scan afterwards finds the catalogue already right.
    catalogue->scan({root});
    EXPECT_EQ(row_count(*catalogue), 2);
    EXPECT_EQ(row_count(*catalogue, "path=? AND favorite=1", {to}), 1);
}

TEST_F(LibraryMoves, CopiesGetTheRowOfTheirOriginal) {
    const QString original = photo(QStringLiteral("praia.jpg"));
    // One copy lands inside the root in a new subfolder, one outside every source, and one
    // unrelated file has no row to copy.
    const QString inside = photo(QStringLiteral("cópias/praia.jpg"));
    const QString outside = scratch.filePath(QStringLiteral("fora/praia.jpg"));
    const QString unknown = scratch.filePath(QStringLiteral("solta.jpg"));
    write_file(unknown, "jpeg solta");
    for (const QString& copy : {inside, outside}) {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        ASSERT_TRUE(QFile::copy(original, copy));
    }
    // The inside copy gets an mtime of its own, so the checks can tell that its row takes the
    // copy's time and not the original's.
    set_mtime_ns(inside, 1600000000123456789LL);
    catalogue->set_rating({original}, 2);
    catalogue->set_keywords(original, {QStringLiteral("mar")});
    // Only the inside copy counts. The outside copy lies beyond every source, and solta.jpg has no
    // original row.
    EXPECT_EQ(catalogue->add_copies({{original, inside},
                                     {original, outside},
                                     {unknown, photo(QStringLiteral("solta.jpg"))}}),
              1);
    // The three scanned rows plus the one copy make 4.
    EXPECT_EQ(row_count(*catalogue), 4);
    // The copy gets the original's capture time, position and metadata_read, but not its favourite
    // flag, and its mtime comes from the copy.
    EXPECT_EQ(row_count(*catalogue,
                        "path=? AND favorite=0 AND captured='2021-07-04 10:00:00' AND "
                        "latitude=-22.9 AND mtime=1600000000123456789 AND "
                        "metadata_read=(SELECT metadata_read FROM images WHERE path=?)",
                        {inside, original}),
              1);
    // Making the copy leaves the original's own favourite flag untouched.
    EXPECT_EQ(row_count(*catalogue, "path=? AND favorite=1", {original}), 1);
    EXPECT_EQ(row_count(*catalogue, "path=? AND rating=2", {inside}), 1);
    EXPECT_EQ(catalogue->keywords_of(inside), QStringList({QStringLiteral("mar")}));
    EXPECT_EQ(catalogue->keywords_of(original), QStringList({QStringLiteral("mar")}));
    // The hash row moves to the copy's path and carries the copy's mtime.
    EXPECT_EQ(
        scalar(*catalogue, "SELECT hash FROM image_hash WHERE path=? AND mtime=1600000000123456789",
               {inside})
            .toLongLong(),
        HASH);
    // The text cópias occurs only in the copy's folder, so a match shows the copy's row reached
    // the search.
    EXPECT_EQ(found(QStringLiteral("cópias")), 1);
    // The next scan keeps the copy's row as it is (its size and time already match).
    const qint64 changes_before =
        scalar(*catalogue, "SELECT count FROM image_changes").toLongLong();
    catalogue->scan({root});
    EXPECT_EQ(scalar(*catalogue, "SELECT count FROM image_changes").toLongLong(), changes_before);
}

}  // namespace
}  // namespace orvane::testing
