// Copying and moving photos into a folder: free names with " (2)", sidecars that travel with
// their photo, and the failures that leave everything as it was.
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <filesystem>

#include <sys/stat.h>

#include "batch_files.h"
#include "gallery/file_copy.h"
#include "gallery/file_transfer.h"

namespace orvane::testing {
namespace {

using gallery::free_name;
using gallery::transfer;
using gallery::TransferMode;

// The number goes before the last suffix and starts at 2. The first free number is taken, so a gap
// is filled: with "praia (3).jpg" taken, "(2)" is used. A leading-dot name or a trailing-dot name
// gets the number at the end. A name that already ends in " (2)" gets a second suffix and is not
// incremented.
TEST(FreeName, NumberGoesBeforeTheExtension) {
    struct Case {
        const char* name;
        QSet<QString> taken;
        const char* expected;
    };
    const QList<Case> cases = {
        {"praia.jpg", {}, "praia.jpg"},
        {"praia.jpg", {"praia.jpg"}, "praia (2).jpg"},
        {"praia.jpg", {"praia.jpg", "praia (2).jpg", "praia (3).jpg"}, "praia (4).jpg"},
        {"praia.jpg", {"praia.jpg", "praia (3).jpg"}, "praia (2).jpg"},
        {"IMG_1.tar.CR2", {"IMG_1.tar.CR2"}, "IMG_1.tar (2).CR2"},
        {"sem extensao", {"sem extensao"}, "sem extensao (2)"},
        {".oculta", {".oculta"}, ".oculta (2)"},
        {"ponto.", {"ponto."}, "ponto. (2)"},
        {"praia (2).jpg", {"praia (2).jpg"}, "praia (2) (2).jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(free_name(QString::fromUtf8(c.name),
                            [&](const QString& name) { return c.taken.contains(name); }),
                  QString::fromUtf8(c.expected));
    }
}

// at() joins a path relative to the scratch folder, which is valid for every test.
class Transfers : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }
    QString at(const QString& relative) const { return scratch.filePath(relative); }
    QTemporaryDir scratch;
};

// b already holds praia.jpg, so the copy becomes "praia (2).jpg" and the existing file keeps its
// bytes. The source time is set 400 days back, so a copy stamped with the current time would fail
// the time check.
TEST_F(Transfers, CopyNeverReplacesAndKeepsBytesAndTime) {
    put(at("a/praia.jpg"), "original");
    put(at("b/praia.jpg"), "outra foto");
    const auto time = std::filesystem::last_write_time(at("a/praia.jpg").toStdString()) -
                      std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(at("a/praia.jpg").toStdString(), time);

    const gallery::Transfer first = transfer(at("a/praia.jpg"), at("b"), TransferMode::Copy);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(first.destination, at("b/praia (2).jpg"));
    EXPECT_EQ(contents(at("b/praia.jpg")), "outra foto");
    EXPECT_EQ(contents(at("b/praia (2).jpg")), "original");
    EXPECT_EQ(std::filesystem::last_write_time(at("b/praia (2).jpg").toStdString()), time);
    // A copy into its own folder is a second photo beside it.
    const gallery::Transfer same = transfer(at("a/praia.jpg"), at("a"), TransferMode::Copy);
    EXPECT_EQ(same.destination, at("a/praia (2).jpg"));
    EXPECT_EQ(contents(at("a/praia.jpg")), "original");
    // The names come sorted. No temporary file is left in either folder.
    EXPECT_EQ(names_in(at("a")), QStringList({"praia (2).jpg", "praia.jpg"}));
    EXPECT_EQ(names_in(at("b")), QStringList({"praia (2).jpg", "praia.jpg"}));
}

// A move into the file's own folder reports unchanged and takes no " (2)".
TEST_F(Transfers, MoveIsARenameAndAMoveIntoItsOwnFolderDoesNothing) {
    put(at("a/serra.jpg"), "serra");
    // The inode is recorded here so that it can be compared after the move.
    struct stat before {};
    ASSERT_EQ(::stat(at("a/serra.jpg").toUtf8().constData(), &before), 0);
    const gallery::Transfer stay = transfer(at("a/serra.jpg"), at("a"), TransferMode::Move);
    EXPECT_TRUE(stay.unchanged);
    EXPECT_TRUE(stay.error.isEmpty());
    EXPECT_EQ(names_in(at("a")), QStringList({"serra.jpg"}));

    QDir().mkpath(at("b"));
    const gallery::Transfer moved = transfer(at("a/serra.jpg"), at("b"), TransferMode::Move);
    EXPECT_EQ(moved.destination, at("b/serra.jpg"));
    struct stat after {};
    ASSERT_EQ(::stat(at("b/serra.jpg").toUtf8().constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, renamed
    EXPECT_TRUE(names_in(at("a")).isEmpty());
}

// Both IMG_7.CR2.xmp (the full-name form) and IMG_7.xmp (the base-name form) belong to IMG_7.CR2.
// IMG_70.xmp shares only a prefix and stays behind.
TEST_F(Transfers, SidecarsTravelUnderThePhotosNewName) {
    put(at("a/IMG_7.CR2"), "raw");
    put(at("a/IMG_7.CR2.xmp"), "lateral do arquivo");
    put(at("a/IMG_7.xmp"), "lateral do nome");
    put(at("a/IMG_70.xmp"), "de outra foto");
    // Only the sidecar's name is taken in the destination: the photo still takes a number, so
    // that the sidecar of another photo never applies to it.
    put(at("b/IMG_7.xmp"), "lateral alheia");

    // The full-name form is listed first, then the base-name form.
    EXPECT_EQ(gallery::sidecars_of(at("a/IMG_7.CR2")),
              QStringList({at("a/IMG_7.CR2.xmp"), at("a/IMG_7.xmp")}));
    const gallery::Transfer moved = transfer(at("a/IMG_7.CR2"), at("b"), TransferMode::Move);
    EXPECT_TRUE(moved.sidecar_errors.isEmpty()) << moved.sidecar_errors.join(", ").toStdString();
    // Each sidecar is renamed to match the photo's numbered name, in both forms.
    EXPECT_EQ(moved.destination, at("b/IMG_7 (2).CR2"));
    EXPECT_EQ(names_in(at("b")),
              QStringList({"IMG_7 (2).CR2", "IMG_7 (2).CR2.xmp", "IMG_7 (2).xmp", "IMG_7.xmp"}));
    EXPECT_EQ(contents(at("b/IMG_7 (2).CR2.xmp")), "lateral do arquivo");
    EXPECT_EQ(contents(at("b/IMG_7 (2).xmp")), "lateral do nome");
    EXPECT_EQ(contents(at("b/IMG_7.xmp")), "lateral alheia");
    EXPECT_EQ(names_in(at("a")), QStringList({"IMG_70.xmp"}));
    // moved.sidecars lists the two sidecars that travelled with the photo.
    EXPECT_EQ(moved.sidecars.size(), 2);
}

// DSC_1.xmp matches both DSC_1.NEF and DSC_1.JPG. Moving the NEF leaves a copy of it behind.
// Moving the JPG afterwards, the last photo with that base name, takes the file itself.
TEST_F(Transfers, SidecarSharedByAnotherPhotoIsCopiedNotMoved) {
    put(at("a/DSC_1.NEF"), "raw");
    put(at("a/DSC_1.JPG"), "jpeg");
    put(at("a/DSC_1.xmp"), "lateral");
    QDir().mkpath(at("b"));
    ASSERT_TRUE(transfer(at("a/DSC_1.NEF"), at("b"), TransferMode::Move).error.isEmpty());
    EXPECT_EQ(names_in(at("a")), QStringList({"DSC_1.JPG", "DSC_1.xmp"}));
    EXPECT_EQ(names_in(at("b")), QStringList({"DSC_1.NEF", "DSC_1.xmp"}));
    // The last photo of that name takes it along.
    QDir().mkpath(at("c"));
    ASSERT_TRUE(transfer(at("a/DSC_1.JPG"), at("c"), TransferMode::Move).error.isEmpty());
    EXPECT_TRUE(names_in(at("a")).isEmpty());
    EXPECT_EQ(names_in(at("c")), QStringList({"DSC_1.JPG", "DSC_1.xmp"}));
}

// Each case runs under both Copy and Move and must give its reason with an empty destination.
// Afterwards the folders are checked, to show that no failed move removed a source or replaced a
// file.
TEST_F(Transfers, FailuresLeaveEverythingInPlace) {
    put(at("a/foto.jpg"), "foto");
    put(at("arquivo"), "não é uma pasta");
    // A clash in b needs " (2)", which gives 259 bytes and the failure "nome longo demais".
    const QString long_name = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");  // 255 bytes
    put(at("a/") + long_name, "longa");
    put(at("b/") + long_name, "outra longa");
    struct Case {
        const char* what;
        QString source;
        QString folder;
        const char* reason;
    };
    const QList<Case> cases = {
        {"missing photo", at("a/sumiu.jpg"), at("b"), "o arquivo não existe mais"},
        {"destination is a file", at("a/foto.jpg"), at("arquivo"), "o destino não é uma pasta"},
        {"missing destination", at("a/foto.jpg"), at("nada"), "a pasta de destino não existe"},
        {"numbered name too long", at("a/") + long_name, at("b"), "nome longo demais"},
    };
    for (const TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const gallery::Transfer result = transfer(c.source, c.folder, mode);
            EXPECT_EQ(result.error, QString::fromUtf8(c.reason));
            EXPECT_TRUE(result.destination.isEmpty());
        }
    }
    EXPECT_EQ(names_in(at("a")), QStringList({"foto.jpg", long_name}));
    EXPECT_EQ(names_in(at("b")), QStringList({long_name}));
    EXPECT_EQ(contents(at("b/") + long_name), "outra longa");
}

// Both calls refuse an existing destination with std::errc::file_exists, and neither file's bytes
// change.
TEST_F(Transfers, RenameWithoutReplacingRefusesAnExistingName) {
    put(at("um.jpg"), "um");
    put(at("dois.jpg"), "dois");
    EXPECT_EQ(gallery::rename_no_replace(at("um.jpg"), at("dois.jpg")), std::errc::file_exists);
    EXPECT_EQ(contents(at("dois.jpg")), "dois");
    EXPECT_EQ(contents(at("um.jpg")), "um");
    EXPECT_EQ(gallery::copy_verified(at("um.jpg"), at("dois.jpg")), std::errc::file_exists);
    // Only the two original files are present, with no partial copy left.
    EXPECT_EQ(names_in(scratch.path()), QStringList({"dois.jpg", "um.jpg"}));
}

// /dev/shm is used as a second file system. The test is skipped when it shares a device (st_dev)
// with the scratch folder, because the move would then be a plain rename.
TEST_F(Transfers, MoveToAnotherDiskIsAVerifiedCopyThenRemoval) {
    QTemporaryDir other(QStringLiteral("/dev/shm/orvane-batch-XXXXXX"));
    struct stat here {
    }, there{};
    if (!other.isValid() || ::stat(scratch.path().toUtf8().constData(), &here) != 0 ||
        ::stat(other.path().toUtf8().constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system (/dev/shm) beside the temporary folder";
    // 3 << 20 bytes (3 MiB) of 'r' followed by "fim", so a copy cut short would fail the
    // comparison at its end.
    put(at("a/rio.jpg"), QByteArray(3 << 20, 'r') + "fim");
    put(at("a/rio.jpg.xmp"), "lateral");
    const auto time = std::filesystem::last_write_time(at("a/rio.jpg").toStdString()) -
                      std::chrono::seconds(12345);
    std::filesystem::last_write_time(at("a/rio.jpg").toStdString(), time);
    const gallery::Transfer moved = transfer(at("a/rio.jpg"), other.path(), TransferMode::Move);
    EXPECT_TRUE(moved.error.isEmpty()) << moved.error.toStdString();
    EXPECT_EQ(moved.destination, other.filePath("rio.jpg"));
    EXPECT_EQ(contents(other.filePath("rio.jpg")), QByteArray(3 << 20, 'r') + "fim");
    // The modification time survives a move across file systems.
    EXPECT_EQ(std::filesystem::last_write_time(other.filePath("rio.jpg").toStdString()), time);
    EXPECT_EQ(names_in(other.path()), QStringList({"rio.jpg", "rio.jpg.xmp"}));
    // The photo and its sidecar are removed from the source only after both have been copied.
    EXPECT_TRUE(names_in(at("a")).isEmpty());
}

}  // namespace
}  // namespace orvane::testing
