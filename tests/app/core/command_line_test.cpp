/*
 * Runs the built program as a separate process to check its command line: the version output, the
 * self-test's exit codes and report, and that runs leave no files behind. run_program points
 * XDG_STATE_HOME, and optionally TMPDIR and the working directory, at temporary folders. Each
 * run's state therefore lands where the test can inspect it, and QTemporaryDir removes it
 * afterwards. Only path_arguments is called directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/command_line.h"
#include "support/test_paths.h"

namespace {

struct ProgramRun {
    int code;
    QString out;
    QString err;
};

// Entries left in a folder, for checking that a run cleaned up after itself.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Waits at most 120 seconds, then reads the exit code and both outputs whether or not the process
// finished.
ProgramRun run_program(const QStringList& arguments, const QString& state_home,
                       const QString& cwd = {}, const QString& temp = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state_home);
    if (!temp.isEmpty()) env.insert(QStringLiteral("TMPDIR"), temp);
    process.setProcessEnvironment(env);
    if (!cwd.isEmpty()) process.setWorkingDirectory(cwd);
    process.start(orvane::testing::program_path(), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

TEST(CommandLine, PathArgumentsSkipDoubleDashOptions) {
    // Only the program name and arguments starting with two dashes are dropped; the single-dash
    // "-x" counts as a path.
    EXPECT_EQ(orvane::app::path_arguments({"prog", "--selftest", "-x", "a.jpg", "--foo", "b"}),
              (QStringList{"-x", "a.jpg", "b"}));
}

TEST(CommandLine, VersionWinsAndCreatesNothing) {
    QTemporaryDir state;
    // --version wins both alone and after other options and paths, printing only the version and
    // exiting with 0.
    for (const QStringList& args :
         {QStringList{"--version"}, QStringList{"--selftest", "--version", "x"}}) {
        const ProgramRun run = run_program(args, state.filePath(QStringLiteral("s")));
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.out, QStringLiteral("1.1.1\n"));
    }
    // The state directory passed in was never created, so --version touches no state.
    EXPECT_FALSE(QDir(state.filePath(QStringLiteral("s"))).exists());
}

TEST(CommandLine, SelfTestExitCodes) {
    QTemporaryDir state;
    QTemporaryDir folder;
    QTemporaryDir temp;
    // An empty folder still passes: the interface and library stage reports OK and zero failures.
    ProgramRun run = run_program({"--selftest", folder.path()}, state.path(), {}, temp.path());
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QStringLiteral("interface e biblioteca: OK\nfalhas: 0\n"))
        << run.err.toStdString();
    // The window stage worked on a throw-away data directory and removed it afterwards; the
    // user's own data directory holds no settings, catalogue or thumbnails from the test.
    EXPECT_EQ(
        QDir(temp.path())
            .entryList({QStringLiteral("orvanephotos-ui-test-*")}, QDir::AllEntries | QDir::Hidden),
        QStringList())
        << "throw-away directory left behind";
    EXPECT_EQ(entries(QDir(state.path()).filePath(QStringLiteral("orvane-photos"))), QStringList());

    ASSERT_TRUE(QFile::copy(orvane::testing::fixture(QStringLiteral("core/grey16.png")),
                            folder.filePath(QStringLiteral("g.png"))));
    // With no path argument (the unknown option is skipped), the run is expected to check its
    // working directory, which now holds the 256 by 1 grey PNG.
    run = run_program({"--selftest", "--ignorada"}, state.path(), folder.path());
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.startsWith(
        QStringLiteral("OK    g.png                  PNG                      256x1 ")));

    // A missing folder exits with 1 and prints no failure summary.
    run = run_program({"--selftest", folder.filePath(QStringLiteral("nao-existe"))}, state.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(run.out.contains(QStringLiteral("falhas")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("pasta não encontrada")));
    // The self-test writes no log.
    EXPECT_FALSE(QFile::exists(
        QDir(state.path()).filePath(QStringLiteral("orvane-photos/orvane-photos.log"))));
}

TEST(CommandLine, SelfTestWithoutStandardOutputWritesReportFile) {
    QTemporaryDir state;
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(orvane::testing::fixture(QStringLiteral("core/grey16.png")),
                            folder.filePath(QStringLiteral("g.png"))));
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    shell.setProcessEnvironment(env);
    // ">&-" closes standard output before exec, so the program cannot write its report there; $0
    // and $1 receive the program path and the folder.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --selftest \"$1\" >&-"),
                 orvane::testing::program_path(), folder.path()});
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(shell.exitCode(), 0);
    // The report is expected in autoteste.txt in the state folder, with the same lines standard
    // output would get.
    QFile report(QDir(state.path()).filePath(QStringLiteral("orvane-photos/autoteste.txt")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("OK    g.png "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("interface e biblioteca: OK\nfalhas: 0\n")))
        << text.toStdString();
    // Nothing besides the report is left in the state folder, not even a log.
    EXPECT_EQ(entries(QDir(state.path()).filePath(QStringLiteral("orvane-photos"))),
              QStringList{QStringLiteral("autoteste.txt")});
}
