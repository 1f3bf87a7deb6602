/*
 * Checks where data_dir puts the program's data. It uses $XDG_STATE_HOME/orvane-photos, or
 * $HOME/.local/state/orvane-photos when that variable is empty, creates the folder, and throws
 * std::runtime_error when it cannot. An override is returned as given and is not created. The last
 * test checks that resource joins path parts below resource_base, a folder that holds assets.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "base/data_dir.h"
#include "base/resource.h"
#include "support/env_guard.h"

using namespace orvane::app;

using orvane::testing::EnvGuard;

TEST(DataDir, FollowsXdgStateHomeAndCreatesIt) {
    QTemporaryDir dir;
    // The a/b parents do not exist yet; data_dir creates the whole chain.
    EnvGuard state("XDG_STATE_HOME", dir.filePath(QStringLiteral("a/b")).toUtf8());
    const QString path = data_dir();
    EXPECT_EQ(path, dir.filePath(QStringLiteral("a/b/orvane-photos")));
    EXPECT_TRUE(QDir(path).exists());
    EXPECT_EQ(data_dir(), path);  // an existing directory is fine
}

TEST(DataDir, FallsBackToLocalStateInHome) {
    QTemporaryDir dir;
    EnvGuard home("HOME", dir.path().toUtf8());
    // An empty XDG_STATE_HOME counts as unset and leads to the HOME fallback.
    EnvGuard state("XDG_STATE_HOME", QByteArray());
    EXPECT_EQ(data_dir(), QDir(dir.path()).filePath(QStringLiteral(".local/state/orvane-photos")));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral(".local/state/orvane-photos"))).exists());
}

TEST(DataDir, OverrideIsReturnedUntouched) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nao-criada"));
    set_data_dir_override(target);
    EXPECT_EQ(data_dir(), target);
    // The override is cleared with nullopt, so later calls go back to the environment.
    set_data_dir_override(std::nullopt);
    EXPECT_FALSE(QDir(target).exists());
}

TEST(DataDir, UncreatableDirectoryFails) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // XDG_STATE_HOME names a regular file, so no folder can be made below it.
    EnvGuard state("XDG_STATE_HOME", dir.filePath(QStringLiteral("arquivo")).toUtf8());
    EXPECT_THROW(data_dir(), std::runtime_error);
}

TEST(Resource, JoinsComponentsUnderABaseHoldingAssets) {
    const QString font =
        resource({QStringLiteral("assets"), QStringLiteral("fonts"), QStringLiteral("x.ttf")});
    EXPECT_TRUE(font.endsWith(QStringLiteral("/assets/fonts/x.ttf")));
    EXPECT_TRUE(QDir(resource_base()).exists(QStringLiteral("assets")));
}
