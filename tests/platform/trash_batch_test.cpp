// A batch of files to the trash goes on past the files that cannot go.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/trash_batch.h"
#include "support/env_guard.h"

namespace orvane::platform {
namespace {

using orvane::testing::EnvGuard;

bool touch(const QString& path) {
    // Parent folders are made first; the result is true only when the single byte is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

TEST(TrashBatch, MovesEveryFileItCanAndNamesTheOthers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // HOME inside the temporary folder with an empty data home puts the trash under
    // casa/.local/share/Trash, which the checks below look in.
    const EnvGuard home("HOME", dir.filePath("casa").toUtf8());
    const EnvGuard data("XDG_DATA_HOME", QByteArray());
    const auto at = [&](const char* sub) { return dir.filePath(QStringLiteral("casa/") + sub); };
    // The second path is never created and the third is a folder, so these two fail for the same
    // reason.
    const QStringList paths{at("fotos/a.jpg"), at("fotos/some.jpg"), at("fotos/pasta"),
                            at("fotos/b.jpg")};
    ASSERT_TRUE(touch(paths[0]) && touch(paths[3]));
    ASSERT_TRUE(QDir().mkpath(paths[2]));
    const TrashOutcome outcome = move_all_to_trash(paths);
    // Moved files keep the order of the input list.
    EXPECT_EQ(outcome.moved, (QStringList{paths[0], paths[3]}));
    ASSERT_EQ(outcome.failed.size(), 2);
    EXPECT_EQ(outcome.failed[0].path, paths[1]);
    EXPECT_EQ(outcome.failed[1].path, paths[2]);
    for (const TrashFailure& failure : outcome.failed)
        EXPECT_EQ(failure.reason, QStringLiteral("o arquivo não existe mais"));
    EXPECT_TRUE(QFileInfo(paths[2]).isDir()) << "a folder is never sent";
    EXPECT_TRUE(QFile::exists(at(".local/share/Trash/files/a.jpg")));
    EXPECT_TRUE(QFile::exists(at(".local/share/Trash/files/b.jpg")));

    // The reason a mover gives is kept with its file, and the files after it still go.
    ASSERT_TRUE(touch(paths[0]) && touch(paths[3]));
    // The mover passed as second argument refuses the first file with its own reason and hands the
    // rest to the real move.
    const TrashOutcome refused = move_all_to_trash({paths[0], paths[3]}, [&](const QString& path) {
        if (path == paths[0]) return Trashed{false, {}, QStringLiteral("permissão negada")};
        return move_to_trash(path);
    });
    EXPECT_EQ(refused.moved, QStringList{paths[3]});
    ASSERT_EQ(refused.failed.size(), 1);
    EXPECT_EQ(refused.failed[0].reason, QStringLiteral("permissão negada"));
    EXPECT_TRUE(QFile::exists(paths[0]));
}

}  // namespace
}  // namespace orvane::platform
