// The desktop trash: made where the data home says even when that folder does not exist yet,
// never anywhere else, and its info files name the original place in the encoded form.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/trash.h"
#include "support/env_guard.h"

using namespace orvane::platform;
using orvane::testing::EnvGuard;

namespace {

// Returns the path so that calls can be nested; EXPECT is used because ASSERT cannot appear in a
// function that returns a value.
QString write_file(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("foto");
    return path;
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array, which never equals "foto".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs in a working folder of its own, so that anything written relative to it shows.
class TrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("fotos"))));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("atual"))));
        previous = QDir::currentPath();
        // The working folder is moved to "atual" so that anything the trash code writes relative
        // to it shows up in in_working_folder.
        ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("atual"))));
    }
    // Restores the previous working folder so later tests are not affected.
    void TearDown() override { QDir::setCurrent(previous); }

    QStringList in_working_folder() const {
        return QDir(root.filePath(QStringLiteral("atual")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
    QString previous;
};

}  // namespace

TEST_F(TrashTest, AMissingDataHomeIsMadeAndTheTrashGoesNowhereElse) {
    struct Case {
        const char* name;
        QByteArray data_home;  // relative to root; null: unset
        bool data_home_absolute;
        QByteArray home;    // relative to root
        const char* trash;  // relative to root
    };
    // First a data home folder that does not exist yet and must be made, then a home lacking
    // .local, then a relative data home, which is ignored in favour of HOME.
    const Case cases[] = {
        {"data home missing", "nova/share", true, "casa", "nova/share/Trash"},
        {"no data home, home without .local", QByteArray(), true, "casa",
         "casa/.local/share/Trash"},
        {"a relative data home is ignored", "relativa", false, "casa2", "casa2/.local/share/Trash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvGuard data(
            "XDG_DATA_HOME",
            c.data_home.isNull()
                ? QByteArray()
                : (c.data_home_absolute ? QFile::encodeName(root.filePath(c.data_home))
                                        : c.data_home));
        const EnvGuard home("HOME", QFile::encodeName(root.filePath(c.home)));
        const QString path = write_file(root.filePath(QStringLiteral("fotos/a.jpg")));
        const QString trash = root.filePath(QString::fromLatin1(c.trash));
        // Both sides go through cleanPath, so separators and dot segments cannot make equal
        // folders differ.
        EXPECT_EQ(home_trash_folder(), QDir::cleanPath(trash));

        const Trashed result = move_to_trash(path);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(result.trashed_path, QDir(trash).filePath(QStringLiteral("files/a.jpg")));
        EXPECT_EQ(read_all(result.trashed_path), QByteArray("foto"));
        // The info file sits in info/ under the trashed name with .trashinfo appended.
        EXPECT_TRUE(QFile::exists(QDir(trash).filePath(QStringLiteral("info/a.jpg.trashinfo"))));
        // An empty working folder shows that the relative data home was not created there.
        EXPECT_EQ(in_working_folder(), QStringList());
    }
}

TEST_F(TrashTest, AnUnusableDataHomeLeavesTheFileInPlace) {
    // A data home below a regular file can never be made.
    write_file(root.filePath(QStringLiteral("arquivo")));
    const EnvGuard data("XDG_DATA_HOME",
                        QFile::encodeName(root.filePath(QStringLiteral("arquivo/share"))));
    const QString path = write_file(root.filePath(QStringLiteral("fotos/b.jpg")));
    const Trashed result = move_to_trash(path);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // The content is unchanged, so the file was not moved or truncated.
    EXPECT_EQ(read_all(path), QByteArray("foto"));
    EXPECT_EQ(in_working_folder(), QStringList());
}

TEST_F(TrashTest, InfoFilesNameTheOriginalPlaceEncodedAndNamesNeverCollide) {
    const EnvGuard data("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("dados"))));
    const QString name = QStringLiteral("Férias #1 a 100% ção.jpg");
    const QString trash = root.filePath(QStringLiteral("dados/Trash"));
    // Folder bytes are percent-encoded with '/' kept, as the Path line expects.
    const QByteArray encoded_folder =
        QFile::encodeName(root.filePath(QStringLiteral("fotos"))).toPercentEncoding("/");

    // The second round trashes the same name again and must get " 2" before the extension instead
    // of replacing the first.
    for (const char* kept : {"Férias #1 a 100% ção.jpg", "Férias #1 a 100% ção 2.jpg"}) {
        SCOPED_TRACE(kept);
        const QString path = write_file(root.filePath(QStringLiteral("fotos/") + name));
        ASSERT_TRUE(move_to_trash(path).ok);
        const QByteArray info = read_all(QDir(trash).filePath(
            QStringLiteral("info/") + QString::fromUtf8(kept) + QStringLiteral(".trashinfo")));
        ASSERT_FALSE(info.isEmpty());
        const QList<QByteArray> lines = info.split('\n');
        // The closing newline adds an empty last part, so at least three parts hold the three
        // lines.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QByteArray("[Trash Info]"));
        EXPECT_EQ(lines[1], "Path=" + encoded_folder +
                                "/F%C3%A9rias%20%231%20a%20100%25%20%C3%A7%C3%A3o.jpg");
        EXPECT_TRUE(lines[2].startsWith("DeletionDate=")) << lines[2].toStdString();
        EXPECT_TRUE(QFile::exists(
            QDir(trash).filePath(QStringLiteral("files/") + QString::fromUtf8(kept))));
    }
}

TEST(TrashInfo, TheDeletionDateIsLocalTimeWithoutZone) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    // The date and time are written in local time with no zone offset, and the Path value is
    // percent-encoded as well.
    EXPECT_EQ(trash_info_text(QStringLiteral("/a/b c.jpg"), when),
              QByteArray("[Trash Info]\nPath=/a/b%20c.jpg\nDeletionDate=2026-03-04T05:06:07\n"));
}
