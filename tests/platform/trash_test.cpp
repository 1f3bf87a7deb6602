// The system trash: where a file goes, and a batch that goes on past the files that cannot go.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/trash.h"
#include "support/env_guard.h"

namespace orvane::platform {
namespace {

using orvane::testing::EnvGuard;

bool touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// A home whose data folder does not exist yet, and a working folder apart from it.
class Trash : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath("trabalho")));
        ASSERT_TRUE(QDir::setCurrent(dir.filePath("trabalho")));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QString home(const QString& sub) const { return dir.filePath("casa/" + sub); }

    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    EnvGuard home_guard{"HOME", dir.filePath("casa").toUtf8()};
    EnvGuard data_guard{"XDG_DATA_HOME", QByteArray()};
};

TEST_F(Trash, AFileGoesToTheHomeTrashEvenBeforeItsDataFolderExists) {
    const QString photo = home("fotos/praia.jpg");
    ASSERT_TRUE(touch(photo));
    ASSERT_FALSE(QFileInfo::exists(home(".local/share")));
    QString error;
    ASSERT_TRUE(move_to_trash(photo, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_TRUE(QFile::exists(home(".local/share/Trash/files/praia.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("trabalho/files")))
        << "nothing lands in the working folder";
}

TEST_F(Trash, ABatchMovesEveryFileItCanAndNamesTheOthers) {
    const QStringList paths{home("fotos/a.jpg"), home("fotos/some.jpg"), home("fotos/pasta"),
                            home("fotos/b.jpg")};
    ASSERT_TRUE(touch(paths[0]) && touch(paths[3]));
    ASSERT_TRUE(QDir().mkpath(paths[2]));
    const TrashOutcome outcome = move_all_to_trash(paths);
    EXPECT_EQ(outcome.moved, (QStringList{paths[0], paths[3]}));
    ASSERT_EQ(outcome.failed.size(), 2);
    EXPECT_EQ(outcome.failed[0].path, paths[1]);
    EXPECT_EQ(outcome.failed[1].path, paths[2]);
    for (const TrashFailure& failure : outcome.failed)
        EXPECT_EQ(failure.reason, QStringLiteral("o arquivo não existe mais"));
    EXPECT_TRUE(QFileInfo(paths[2]).isDir()) << "a folder is never sent";
    EXPECT_TRUE(QFile::exists(home(".local/share/Trash/files/b.jpg")));

    // The reason a mover gives is kept with its file.
    const TrashOutcome refused =
        move_all_to_trash({"/x/1.jpg", "/x/2.jpg"}, [](const QString& path, QString* error) {
            if (path.endsWith("1.jpg")) return true;
            *error = QStringLiteral("permissão negada");
            return false;
        });
    EXPECT_EQ(refused.moved, QStringList{"/x/1.jpg"});
    ASSERT_EQ(refused.failed.size(), 1);
    EXPECT_EQ(refused.failed[0].reason, QStringLiteral("permissão negada"));
}

}  // namespace
}  // namespace orvane::platform
