/*
 * Sets up each viewer test with a main window over a settings file in a temporary config folder,
 * and provides helpers that copy image fixtures into a scratch folder and poll until the window
 * shows a given path.
 */
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "settings/settings.h"
#include "support/test_paths.h"

namespace orvane::testing {

void WindowTest::SetUp() {
    ASSERT_TRUE(scratch.isValid());
    ASSERT_TRUE(config.isValid());
    auto settings =
        std::make_unique<viewer::Settings>(config.filePath(QStringLiteral("configuracoes.ini")));
    // No test window asks the real update channel.
    settings->set(QStringLiteral("check_updates"), false);
    w = std::make_unique<viewer::MainWindow>(std::move(settings));
}

void WindowTest::TearDown() {
    // Closing before destruction runs the window's close handling, such as storing geometry and
    // waiting on decodes, while the fixture folders still exist.
    if (w) w->close();
    w.reset();
}

QString WindowTest::folder(const QString& sub) const {
    // An empty sub means the scratch root; mkpath creates nested folders and succeeds when they
    // already exist.
    const QString dir = sub.isEmpty() ? scratch.path() : scratch.filePath(sub);
    QDir().mkpath(dir);
    return dir;
}

QString WindowTest::copy(const QString& fixture_name, const QString& as, const QString& sub) {
    const QString target = QDir(folder(sub)).filePath(as);
    // QFile::copy does not overwrite an existing file, so an earlier copy under the same name is
    // removed first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("viewer/") + fixture_name), target))
        << as.toStdString();
    // Owner read and write let tests rename or delete the copy whatever the mode of the fixture
    // file.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

bool WindowTest::shows(const QString& path, int ms) {
    // Polls until the current record's path equals path, whether it decoded or failed, for up to
    // ms milliseconds.
    return wait_until([&] { return w->state().current() && w->state().current()->path == path; },
                      ms);
}

}  // namespace orvane::testing
