// Starting the installer: its switches, and the refusal on systems without automatic updates.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "qstring_printer.h"
#include "updater/installer.h"

namespace orvane::updater {
namespace {

// System::Other must be refused before anything starts; if no exception comes, ADD_FAILURE fails
// the test.
TEST(LaunchInstaller, RefusedOutsideWindows) {
    try {
        launch_installer(QStringLiteral("/bin/true"), QStringLiteral("/opt/x"), System::Other);
        ADD_FAILURE() << "started";
    } catch (const UpdateError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Instalação automática disponível somente no Windows."));
    }
}

#ifndef _WIN32
// The start itself, with a script standing in for the installer: it writes its arguments.
TEST(LaunchInstaller, StartsDetachedWithTheSixSwitchesInOrder) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("installer.sh"));
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes to a .tmp file and then renames it, so args.txt appears only when
        // complete and the polling below never reads a half-written list.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                   QFile::encodeName(out) + ".tmp\"\nmv \"" + QFile::encodeName(out) + ".tmp\" \"" +
                   QFile::encodeName(out) + "\"\n");
    }
    // Owner execute permission lets the script be started directly as the installer.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The space checks that the folder reaches the installer as a single /DIR= argument.
    const QString folder = QStringLiteral("/opt/Orvane Photos");
    EXPECT_GT(launch_installer(script, folder, System::Windows), 0);
    // Polls every 20 ms for up to 10 s, because the installer runs detached and the call returns
    // before the script writes anything.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(out) && clock.elapsed() < 10000) QTest::qWait(20);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList expected{"/VERYSILENT",          "/SUPPRESSMSGBOXES",
                               "/NORESTART",           "/CLOSEAPPLICATIONS",
                               "/ORVANEPHOTOUPDATE=1", "/DIR=/opt/Orvane Photos"};
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts), expected);
    // installer_arguments must give exactly the list the script received, in the same order.
    EXPECT_EQ(installer_arguments(folder), expected);
}

// A path that cannot be started must surface as an UpdateError, not as a return value.
TEST(LaunchInstaller, AFileThatCannotStartIsAFailure) {
    EXPECT_THROW(launch_installer(QStringLiteral("/nonexistent/OrvanePhotos-9.0.0.exe"),
                                  QStringLiteral("/opt/x"), System::Windows),
                 UpdateError);
}
#endif

}  // namespace
}  // namespace orvane::updater
