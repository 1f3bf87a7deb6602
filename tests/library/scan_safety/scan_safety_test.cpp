// What a scan must never do: remove rows because of an unreadable folder, leave a broken
// database when killed, write to an image, or block other users of the catalogue.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>

#include "../catalogue_test_support.h"

namespace orvane::library {
namespace {

using testing::has_row;
using testing::library_fixture;
using testing::row_count;
using testing::write_file;

// A scan below runs as another user, who must reach the tree. A private temporary folder (a
// TMPDIR of mode 0700) would stop that user before the tree, so the tree then goes under /tmp.
QString reachable_temp_template() {
    const QString name = QStringLiteral("/orvane-scan-safety-XXXXXX");
    QDir folder(QDir::tempPath());
    do {
        struct stat status {};
        if (::stat(QFile::encodeName(folder.absolutePath()).constData(), &status) != 0 ||
            !(status.st_mode & S_IXOTH))
            return QStringLiteral("/tmp") + name;
    } while (folder.cdUp());
    return QDir::tempPath() + name;
}

class ScanSafety : public ::testing::Test {
  protected:
    QString path(const QString& relative) const { return root() + "/" + relative; }
    QString root() const { return base + "/fotos"; }
    void put(const QString& relative, const char* fixture = "dated_gps.jpg") {
        write_file(path(relative), library_fixture(fixture));
    }
    QString db_path() const { return base + "/data/biblioteca.sqlite3"; }

    QTemporaryDir dir{reachable_temp_template()};
    QString base = QFileInfo(dir.path()).canonicalFilePath();
};

TEST_F(ScanSafety, UnreadableFoldersCountErrorsAndKeepTheirRows) {
    put("a.jpg");
    put("trancada/b.jpg");
    put("sem-busca/c.jpg");
    put("sem-busca/interna/d.jpg");
    {
        Library library(db_path());
        ASSERT_EQ(library.scan({root()}).count, 4);
    }
    // The scan below may run as another user: let it reach the catalogue and the tree.
    for (const QString& p : {base, base + "/data", root()}) ::chmod(QFile::encodeName(p), 0777);
    for (const QString& file : QDir(base + "/data").entryList(QDir::Files))
        ::chmod(QFile::encodeName(base + "/data/" + file), 0666);
    ::chmod(QFile::encodeName(path("trancada")), 0);      // cannot be listed
    ::chmod(QFile::encodeName(path("sem-busca")), 0600);  // cannot be searched: sign test fails

    const int outcome = testing::run_without_privileges([&] {
        try {
            Library library(db_path());
            const ScanResult result = library.scan({root()});
            // trancada fails its listing; sem-busca fails the sign test when met in the walk and
            // again in the clean-up; sem-busca/interna cannot be inspected in the clean-up.
            if (result.count != 1) return 1;
            if (result.errors < 2) return 2;
            if (row_count(library) != 4) return 3;
            return 0;
        } catch (const std::exception& error) {
            fprintf(stderr, "%s\n", error.what());
            return 4;
        }
    });
    ::chmod(QFile::encodeName(path("trancada")), 0755);
    ::chmod(QFile::encodeName(path("sem-busca")), 0755);
    EXPECT_EQ(outcome, 0);

    Library library(db_path());
    EXPECT_TRUE(has_row(library, path("trancada/b.jpg")));
    EXPECT_TRUE(has_row(library, path("sem-busca/interna/d.jpg")));
}

TEST_F(ScanSafety, KilledScanLeavesASoundDatabaseAndTheNextScanCompletes) {
    constexpr int FILES = 6000;
    const QByteArray bytes = library_fixture("dated_gps.jpg");
    for (int i = 0; i < FILES; ++i)
        write_file(path(QString("d%1/f%2.jpg").arg(i % 40).arg(i)), bytes);
    { Library create(db_path()); }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Library library(db_path());
        library.scan({root()});
        ::_exit(0);
    }
    // Kill the scan once it has committed a few batches.
    {
        Library library(db_path());
        for (int i = 0; i < 4000 && row_count(library) < 500; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the scan ended before it was killed";

    Library library(db_path());
    EXPECT_EQ(testing::scalar(library, "PRAGMA integrity_check").toString(), "ok");
    const qint64 partial = row_count(library);
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, FILES);
    const ScanResult result = library.scan({root()});
    EXPECT_EQ(result.count, FILES);
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(row_count(library), FILES);
    EXPECT_EQ(row_count(library, "captured='2021-07-04'"), FILES);
}

// Every file of a tree with its contents' digest and its modification time.
std::map<QString, QByteArray> fingerprint(const QString& folder) {
    std::map<QString, QByteArray> prints;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        prints[file] =
            QCryptographicHash::hash(testing::read_file(file), QCryptographicHash::Sha256).toHex() +
            " " + QByteArray::number(testing::mtime_ns(file));
    }
    return prints;
}

TEST_F(ScanSafety, CatalogueNeverChangesAnImage) {
    put("a.jpg");
    put("copia/a.jpg");
    put("b.jpg", "latitude_91.jpg");
    put("sub/c.png", "no_exif.jpg");
    write_file(path("d.heic"), QByteArray(5000, 'h'));
    const auto before = fingerprint(root());
    Library library(db_path());
    library.configure_sources({root()});
    library.scan({root()});
    library.scan({root()});
    const DuplicateResult duplicates = library.find_duplicates();
    library.favorite(path("a.jpg"), true);
    library.remove_root(root());
    EXPECT_EQ(duplicates.groups.size(), 1);
    EXPECT_EQ(fingerprint(root()), before);
}

TEST_F(ScanSafety, OtherThreadsReadAndWriteWhileAScanRuns) {
    for (int i = 0; i < 3000; ++i) put(QString("d%1/f%2.jpg").arg(i % 10).arg(i), "no_exif.jpg");
    Library library(db_path());
    library.scan({root()});
    // The rows get new stamps while favourites are toggled and pages read.
    std::atomic<bool> done{false};
    ScanResult result;
    std::thread scanner([&] {
        result = library.scan({root()});
        done = true;
    });
    int rounds = 0;
    std::string failure;
    while (!done) {
        try {
            library.favorite(path(QString("d%1/f%1.jpg").arg(rounds % 10)), rounds % 2 == 0);
            const QueryPage page = library.query({.limit = 50});
            if (page.total != 3000 || page.rows.size() != 50) failure = "wrong page";
        } catch (const std::exception& error) {
            failure = error.what();
        }
        ++rounds;
    }
    scanner.join();
    EXPECT_EQ(failure, "");
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(result.count, 3000);
}

}  // namespace
}  // namespace orvane::library
