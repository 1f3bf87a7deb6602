// Which folders may be photo sources: drives, program and system folders, nested roots, and the
// replacement of the source list.
#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "decoders/format_registry.h"
#include "library/file_system.h"
#include "library/library_error.h"
#include "library/program_folders.h"
#include "library/schema.h"
#include "support/env_guard.h"

namespace orvane::library {
namespace {

using testing::write_file;

// Paths are built on the canonical form of the temporary folder, so they compare equal to results
// that come from resolved paths.
class ProgramFolders : public ::testing::Test {
  protected:
    QString path(const QString& relative) const { return base + "/" + relative; }
    void touch(const QString& relative) { write_file(path(relative), "x"); }
    void make_dir(const QString& relative) { QDir().mkpath(path(relative)); }

    QTemporaryDir dir;
    // Declared after dir so that dir is constructed first; canonicalFilePath needs the folder to
    // exist.
    QString base = QFileInfo(dir.path()).canonicalFilePath();
};

// The names of a folder's entries in listing order.
QStringList listing_order(const QString& folder) {
    // Reads entries until next returns false; the error code is never looked at.
    DirectoryListing listing(folder);
    QStringList names;
    DirectoryEntry entry;
    std::error_code error;
    while (listing.next(entry, error)) names << entry.name;
    return names;
}

TEST(DriveRoot, OnlyTheFileSystemRootIsADrive) {
    EXPECT_TRUE(drive_root("/"));
    // /tmp/.. counts as a drive, so the path is resolved before the test.
    EXPECT_TRUE(drive_root("/tmp/.."));
    EXPECT_FALSE(drive_root("/tmp"));
    EXPECT_FALSE(drive_root("/home/fotos"));
}

TEST(ProgramDirectoryNames, SkipNamesAnywhereInThePathWithoutTouchingTheDisk) {
    struct Case {
        const char* path;
        bool program;
    };
    const Case cases[] = {
        {"/home/ana/AppData/Roaming/fotos", true},
        {"/home/ana/projeto/Node_Modules", true},
        {"/home/ana/projeto/node_modules/pacote/img", true},
        {"/srv/.git/objects", true},
        {"/srv/Program Files (x86)/x", true},
        {"/home/ana/fotos", false},
        {"/home/ana/appdata2", false},
        // The Windows top-level rule does not apply here.
        {"/msys64/fotos", false},
        {"/qt/fotos", false},
    };
    // The false argument keeps the check to the path's names alone.
    for (const Case& c : cases) EXPECT_EQ(program_directory(c.path, false), c.program) << c.path;
}

TEST(SystemAndPrivatePlaces, RefusedByNameWithoutTouchingTheDisk) {
    struct Case {
        const char* path;
        bool refused;
    };
    // Each EnvGuard holds its variable for its scope. The state home is fixed, and the empty data
    // home leaves the XDG default under HOME, which is why .local/share/Trash is refused.
    const testing::EnvGuard state("XDG_STATE_HOME", "/home/ana/.local/state");
    const testing::EnvGuard data("XDG_DATA_HOME", QByteArray());
    {
        // With HOME at /home/ana and no cache home set, /home/ana/.cache is refused as the XDG
        // default.
        const testing::EnvGuard home("HOME", "/home/ana");
        const testing::EnvGuard cache("XDG_CACHE_HOME", QByteArray());
        const Case cases[] = {
            {"/usr", true},
            {"/usr/share/icons/hicolor", true},
            {"/etc", true},
            {"/var/lib/fotos", true},
            {"/proc/1", true},
            {"/sys/class", true},
            {"/dev/fotos", true},
            {"/boot/grub", true},
            {"/run/user/1000", true},
            {"/bin", true},
            {"/sbin", true},
            {"/lib", true},
            {"/lib64/x", true},
            {"/libx32", true},
            {"/home/ana/.local/state/orvane-photos", true},
            {"/home/ana/.local/state/orvane-photos/miniaturas", true},
            {"/home/ana/.local/share/Trash/files", true},
            {"/home/ana/.cache", true},
            {"/home/ana/.cache/thumbnails/large", true},
            {"/mnt/disco/.Trash-1000/files", true},
            {"/media/ana/USB/.Trash/1000", true},
            // Removable drives, other trees and look-alike names are photo places.
            {"/run/media/ana/CAMERA/DCIM", false},
            {"/usr2/fotos", false},
            {"/srv/fotos", false},
            {"/media/ana/USB/DCIM", false},
            {"/mnt/fotos", false},
            {"/home/ana/usr", false},
            {"/home/ana/.local/state", false},
            {"/home/ana/.local/share/Trashy", false},
            {"/home/ana/Fotos/.trash_antigas", false},
            {"/home/ana/Fotos", false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(program_directory(c.path, false), c.refused) << c.path;
    }
    {
        // A home kept in a system tree, and a cache home of its own.
        const testing::EnvGuard home("HOME", "/var/home/ana");
        // Once the cache home moves to /srv/cache, that folder is refused and the old default
        // .cache is accepted. The own home under /var passes while another user's home there is
        // refused.
        const testing::EnvGuard cache("XDG_CACHE_HOME", "/srv/cache");
        const Case cases[] = {
            {"/var/home/ana/Fotos", false},
            {"/var/home/bia/Fotos", true},
            {"/srv/cache/miniaturas", true},
            {"/home/ana/.cache/x", false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(program_directory(c.path, false), c.refused) << c.path;
    }
}

// The default check looks inside the folder and finds the sign file. The check with false stays
// with names only and does not.
TEST_F(ProgramFolders, SignFilesMakeAProgramFolder) {
    for (const char* sign : {"pyvenv.cfg", "package.json", "CMakeLists.txt"}) {
        const QString folder = QString("with_") + sign;
        touch(folder + "/photo.jpg");
        touch(folder + "/" + sign);
        EXPECT_TRUE(program_directory(path(folder))) << sign;
        EXPECT_FALSE(program_directory(path(folder), false)) << sign;
    }
    // A .git folder alone marks the folder as a program folder.
    make_dir("repo/.git");
    EXPECT_TRUE(program_directory(path("repo")));
    // A link counts only when its target exists.
    make_dir("dangling");
    // A link to a missing file does not count as a sign file.
    ASSERT_TRUE(QFile::link(path("nowhere.json"), path("dangling/package.json")));
    EXPECT_FALSE(program_directory(path("dangling")));
    touch("target.json");
    make_dir("linked");
    ASSERT_TRUE(QFile::link(path("target.json"), path("linked/package.json")));
    EXPECT_TRUE(program_directory(path("linked")));
    make_dir("plain");
    touch("plain/a.jpg");
    EXPECT_FALSE(program_directory(path("plain")));
    // A folder that does not exist is not a program folder.
    EXPECT_FALSE(program_directory(path("does-not-exist")));
}

TEST_F(ProgramFolders, ExecutablesAndLibrariesAmongTheFirstEntries) {
    struct Case {
        const char* folder;
        QStringList files;
        bool program;
    };
    // Per the cases, it takes both an .exe and a .dll to mark a program folder, or else
    // unins000.exe alone, or an .exe beside _internal. Either kind alone among photos is not
    // enough.
    const Case cases[] = {
        {"app", {"app.exe", "qt6core.dll", "a.jpg"}, true},
        {"upper", {"APP.EXE", "LIB.DLL"}, true},
        {"uninstaller", {"unins000.exe"}, true},
        {"bundled", {"tool.exe", "_internal"}, true},
        {"exe_only", {"setup.exe", "a.jpg"}, false},
        {"dll_only", {"codec.dll", "a.jpg"}, false},
    };
    for (const Case& c : cases) {
        for (const QString& file : c.files) touch(QString(c.folder) + "/" + file);
        EXPECT_EQ(program_directory(path(c.folder)), c.program) << c.folder;
    }
}

// The listing order is not sorted, so the loop deletes the executables and libraries that land
// among the first INSPECTION_LIMIT entries. It repeats, up to 50 rounds, until a whole round
// deletes nothing.
TEST_F(ProgramFolders, ExecutablesBeyondTheFirst120EntriesAreNotLookedAt) {
    const QString folder = path("late");
    for (int i = 0; i < 200; ++i) touch(QString("late/filler_%1.jpg").arg(i, 3, 10, QChar('0')));
    for (int i = 0; i < 40; ++i) {
        touch(QString("late/tool_%1.exe").arg(i));
        touch(QString("late/lib_%1.dll").arg(i));
    }
    // Remove the executables and libraries that the listing puts among its first 120 entries
    // until none is left there; deleting entries does not reorder the others.
    for (int round = 0; round < 50; ++round) {
        const QStringList order = listing_order(folder);
        bool removed = false;
        // qMin guards against a listing shorter than the limit.
        for (int i = 0; i < qMin<qsizetype>(INSPECTION_LIMIT, order.size()); ++i) {
            if (!order[i].endsWith(".jpg")) {
                QFile::remove(folder + "/" + order[i]);
                removed = true;
            }
        }
        if (!removed) break;
    }
    const QStringList order = listing_order(folder);
    const QStringList late = order.mid(INSPECTION_LIMIT);
    // Some .exe and .dll files must still remain beyond the limit, otherwise the false result
    // below would prove nothing.
    ASSERT_TRUE(std::any_of(late.begin(), late.end(), [](auto& n) { return n.endsWith(".exe"); }));
    ASSERT_TRUE(std::any_of(late.begin(), late.end(), [](auto& n) { return n.endsWith(".dll"); }));
    for (const QString& name : order.mid(0, INSPECTION_LIMIT)) ASSERT_TRUE(name.endsWith(".jpg"));
    EXPECT_FALSE(program_directory(folder));

    // Without the filler the same files move into the first 120 entries.
    for (const QString& name : order) {
        if (name.startsWith("filler_")) QFile::remove(folder + "/" + name);
    }
    EXPECT_TRUE(program_directory(folder));
}

// program_branch tests each folder from the given one up to the root and records each answer in
// the cache.
TEST_F(ProgramFolders, ProgramBranchLooksUpToTheRootAndUsesTheCache) {
    touch("fotos/projeto/package.json");
    make_dir("fotos/projeto/assets/img");
    make_dir("fotos/viagem");
    ProgramCache cache;
    EXPECT_TRUE(program_branch(path("fotos/projeto/assets/img"), path("fotos"), cache));
    // The folder holding package.json is cached as a program folder.
    EXPECT_TRUE(cache.value(path("fotos/projeto")));
    // The default of true comes back as false only if false was stored, which shows img itself was
    // tested and cached.
    EXPECT_FALSE(cache.value(path("fotos/projeto/assets/img"), true));
    EXPECT_FALSE(program_branch(path("fotos/viagem"), path("fotos"), cache));
    // Outside the root nothing is tested at all.
    EXPECT_FALSE(program_branch(path("fotos/projeto"), path("fotos/viagem"), cache));
    // A cached answer wins over the disk.
    cache.insert(path("fotos/viagem"), true);
    EXPECT_TRUE(program_branch(path("fotos/viagem"), path("fotos"), cache));
}

// Per the expected result: 2021 is dropped as nested under fotos, atalho is dropped because it
// links to fotos, and the trailing slash of outra/ is removed. fotos2 stays because its name only
// starts with fotos.
TEST_F(ProgramFolders, CompactRootsDropsDuplicatesAndNestedRoots) {
    make_dir("fotos/2021");
    make_dir("fotos2");
    make_dir("outra");
    ASSERT_TRUE(QFile::link(path("fotos"), path("atalho")));
    const QStringList compact = compact_photo_roots(
        {path("fotos/2021"), path("fotos2"), path("atalho"), path("fotos"), path("outra/")});
    EXPECT_EQ(compact, QStringList({path("fotos"), path("fotos2"), path("outra")}));
}

// SetUp writes four rows straight through UPSERT_IMAGE instead of scanning, so rows also exist in
// places configure_sources has to drop.
class SourceConfiguration : public ProgramFolders {
  protected:
    void SetUp() override {
        for (const char* file : {"fotos/a.jpg", "fotos/projeto/b.jpg", "outra/c.jpg", "fora/d.jpg"})
            touch(file);
        // The statement is prepared before the write transaction begins; every row goes in under
        // one commit.
        Connection db = library.connect();
        Statement upsert = db.prepare(UPSERT_IMAGE);
        db.begin_write();
        for (const char* file :
             {"fotos/a.jpg", "fotos/projeto/b.jpg", "outra/c.jpg", "fora/d.jpg"}) {
            const QString full = path(file);
            upsert.bind(1, full).bind(2, parent_of(full)).bind(3, QFileInfo(full).fileName());
            upsert.bind(4, QString("jpg")).bind(5, 1).bind(6, 1).bind(7, QString("1"));
            upsert.run();
        }
        db.commit();
    }
    // The catalogue file goes into a db subfolder of the same temporary folder.
    Library library{dir.filePath("db/biblioteca.sqlite3")};
};

// The repeated fotos/ collapses into fotos. package.json turns projeto into a program folder, so
// its row goes, as does the row under fora, which lies outside both roots.
TEST_F(SourceConfiguration, ReplacesRootsAndForgetsRowsOutsideOrInProgramFolders) {
    touch("fotos/projeto/package.json");
    const QStringList result =
        library.configure_sources({path("fotos"), path("outra"), path("fotos/")});
    EXPECT_EQ(result, QStringList({path("fotos"), path("outra")}));
    EXPECT_EQ(library.roots(), QStringList({path("fotos"), path("outra")}));
    EXPECT_TRUE(testing::has_row(library, path("fotos/a.jpg")));
    EXPECT_TRUE(testing::has_row(library, path("outra/c.jpg")));
    EXPECT_FALSE(testing::has_row(library, path("fotos/projeto/b.jpg")));
    EXPECT_FALSE(testing::has_row(library, path("fora/d.jpg")));
}

TEST_F(SourceConfiguration, RefusalsAndCancellationChangeNothing) {
    // Sets the roots the refused calls must leave in place.
    library.configure_sources({path("fotos")});
    make_dir("home/AppData/Roaming/fotos");
    const QString message = QString::fromUtf8(
        "Escolha pastas de fotos; unidades inteiras e pastas de programas não são permitidas.");
    // Refused are an empty list, a drive, and a list holding one program folder; the valid outra
    // does not save that list.
    const QStringList refused[] = {{}, {"/"}, {path("outra"), path("home/AppData/Roaming/fotos")}};
    for (const QStringList& roots : refused) {
        try {
            library.configure_sources(roots);
            ADD_FAILURE() << "accepted " << roots.join(",").toStdString();
        } catch (const SourcesRefusedError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
    const CancelFlag cancel = make_cancel_flag();
    cancel->store(true);
    // A cancelled call returns an empty list and keeps the earlier roots and rows.
    EXPECT_TRUE(library.configure_sources({path("outra")}, cancel).isEmpty());
    EXPECT_EQ(library.roots(), QStringList({path("fotos")}));
    EXPECT_EQ(testing::row_count(library), 2);  // a.jpg and projeto/b.jpg
}

}  // namespace
}  // namespace orvane::library
