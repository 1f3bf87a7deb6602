/*
 * Checks the self-test in two ways: run_selftest is called in process with its report captured
 * from a temporary stdio file, and the built program is started with --selftest through a shell.
 * The report has one padded line per folder entry in code point order, then an interface line and
 * a failure count. The code is 1 when entries fail and 0 for an empty folder. The last test starts
 * the viewer itself, waits until /proc shows it catching SIGTERM or SIGINT, sends that signal and
 * expects a normal exit with code 0.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/self_test.h"
#include "support/named_pipe.h"
#include "support/test_paths.h"

using namespace orvane::app;

namespace {

// Runs run_selftest on the one folder into an anonymous temporary file and returns what it wrote,
// passing the return code through *code. The flush and rewind come before reading, so buffered
// output is in the file and reading starts at its first byte.
QString run_report(const QString& folder, int* code) {
    std::FILE* out = std::tmpfile();
    *code = run_selftest({folder}, out);
    std::fflush(out);
    std::rewind(out);
    QByteArray bytes;
    char buffer[4096];
    size_t n = 0;
    // Reads in 4096-byte chunks until fread returns 0, appending only the n bytes each read
    // delivered.
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    std::fclose(out);
    return QString::fromUtf8(bytes);
}

// Copies a named test fixture to the given path. An ASSERT inside a void helper only returns from
// the helper, so the caller carries on after a failed copy.
void copy_fixture(const char* from, const QString& to) {
    ASSERT_TRUE(QFile::copy(orvane::testing::fixture(QString::fromUtf8(from)), to));
}

}  // namespace

// Padding counts characters, not UTF-8 bytes. foto.jpg has 8 characters and 15 spaces follow it,
// so names fill 23 columns, and JPEG plus 21 spaces fill the next 25. ção.png has 7 characters but
// 9 bytes, so padding by bytes would leave its line two columns short. A 30-character name is kept
// whole and is followed by a single space.
TEST(SelfTestReport, LinePaddingCountsCharacters) {
    EXPECT_EQ(
        report_line(true, QStringLiteral("foto.jpg"), QStringLiteral("JPEG"), 4000, 3000, 85),
        QStringLiteral("OK    foto.jpg               JPEG                     4000x3000 85ms"));
    EXPECT_EQ(report_line(false, QStringLiteral("ção.png"), QString(), 0, 0, 0),
              QStringLiteral("FALHA ção.png                                         0x0 0ms"));
    const QString long_name(30, QLatin1Char('n'));
    EXPECT_TRUE(report_line(true, long_name, QStringLiteral("PNG"), 1, 2, 3)
                    .startsWith(QStringLiteral("OK    ") + long_name + QStringLiteral(" PNG ")));
}

TEST(SelfTestReport, FolderReportInCodePointOrder) {
    QTemporaryDir dir;
    copy_fixture("core/opaque_rgba.png", dir.filePath(QStringLiteral("a.png")));
    copy_fixture("core/anim3.gif", dir.filePath(QStringLiteral("Banana.gif")));
    QFile text(dir.filePath(QStringLiteral("b.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("texto");
    text.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".pasta")));
    int code = -1;
    const QString report = run_report(dir.path(), &code);
    // Two entries fail, the folder .pasta and b.txt, so the code is 1.
    EXPECT_EQ(code, 1);
    QStringList lines = report.split(QLatin1Char('\n'));
    // The seven items are four entry lines, the interface line, the count line, and an empty item
    // after the final newline.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[6], QString());
    // Timings vary from run to run, so each trailing duration is replaced with Nms before
    // comparing.
    const QRegularExpression time(QStringLiteral(" \\d+ms$"));
    for (QString& line : lines) line.replace(time, QStringLiteral(" Nms"));
    // Code point order puts '.' before uppercase and uppercase before lowercase, giving .pasta,
    // Banana.gif, a.png, b.txt. The hidden folder is listed too and fails with no format and 0x0.
    EXPECT_EQ(lines[0],
              QStringLiteral("FALHA .pasta                                          0x0 Nms"));
    EXPECT_EQ(lines[1],
              QStringLiteral("OK    Banana.gif             GIF                      8x6 Nms"));
    EXPECT_EQ(lines[2],
              QStringLiteral("OK    a.png                  PNG                      3x3 Nms"));
    EXPECT_EQ(lines[3],
              QStringLiteral("FALHA b.txt                                           0x0 Nms"));
    EXPECT_EQ(lines[4], QStringLiteral("interface e biblioteca: OK"));
    EXPECT_EQ(lines[5], QStringLiteral("falhas: 2"));
}

TEST(SelfTestReport, EmptyFolderAndMissingFolder) {
    QTemporaryDir dir;
    int code = -1;
    // An empty folder gives only the two summary lines and code 0. A folder that does not exist
    // throws instead of producing a report.
    EXPECT_EQ(run_report(dir.path(), &code),
              QStringLiteral("interface e biblioteca: OK\nfalhas: 0\n"));
    EXPECT_EQ(code, 0);
    EXPECT_THROW(run_report(dir.filePath(QStringLiteral("nada")), &code), std::runtime_error);
}

namespace {

// Result of one program run. finished is false when the wait timed out, crashed is true when Qt
// saw a crash exit, and out and err hold everything the program wrote.
struct Finished {
    bool finished = false;
    bool crashed = false;
    int code = -1;
    QString out;
    QString err;
};

// The program's self-test on folder, through a shell that may close standard output first.
Finished run_program(const QString& folder, const QTemporaryDir& scratch, bool close_output,
                     const QString& state_home) {
    QProcess process;
    // The data directory and temporary files go to the caller's places, and the offscreen platform
    // lets the program run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state_home);
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // The shell receives the program path as $0 and the folder as $1. >&- closes the shell's
    // standard output before exec, so the program starts with that descriptor closed.
    const QString script = close_output ? QStringLiteral("exec \"$0\" --selftest \"$1\" >&-")
                                        : QStringLiteral("exec \"$0\" --selftest \"$1\"");
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), script, orvane::testing::program_path(), folder});
    Finished result;
    // Waits at most 120 s. A hung run is killed and waited on, so its exit status and output can
    // still be read.
    result.finished = process.waitForFinished(120000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.code = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}  // namespace

// The program's self-test ends with its own code whatever it meets: a pipe named like a photo,
// no standard output and a data directory that cannot be made.
TEST(SelfTestProgram, OddEntriesAndPlacesEndInAFailureCodeNotAHangOrAnAbort) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("pasta"));
    ASSERT_TRUE(QDir().mkpath(folder));
    copy_fixture("core/opaque_rgba.png", QDir(folder).filePath(QStringLiteral("a.png")));
    // A named pipe with a photo's name. Opening it for reading blocks until a writer appears, so
    // the expected result is a FALHA line rather than a stalled run.
    const orvane::testing::NamedPipe pipe(QDir(folder).filePath(QStringLiteral("cano.jpg")));
    ASSERT_TRUE(pipe.made());
    // A state home below a regular file can never be made.
    QFile blocker(scratch.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    {
        SCOPED_TRACE("a pipe in the folder");
        const Finished run =
            run_program(folder, scratch, false, scratch.filePath(QStringLiteral("estado")));
        ASSERT_TRUE(run.finished) << "the self-test hung";
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.code, 1);
        // The FALHA line is matched at the start of the output or right after a newline, so it
        // must begin a line wherever it falls.
        EXPECT_TRUE(run.out.contains(QStringLiteral("\nFALHA cano.jpg ")) ||
                    run.out.startsWith(QStringLiteral("FALHA cano.jpg ")))
            << run.out.toStdString();
        // Only the pipe fails and a.png is read, so the count is 1.
        EXPECT_TRUE(run.out.contains(QStringLiteral("\nfalhas: 1\n"))) << run.out.toStdString();
    }
    {
        SCOPED_TRACE("no standard output, no data directory");
        const Finished run =
            run_program(folder, scratch, true, scratch.filePath(QStringLiteral("arquivo/estado")));
        ASSERT_TRUE(run.finished) << "the self-test hung";
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("não foi possível criar a pasta de dados")))
            << run.err.toStdString();
        // "terminate called" is what the GNU C++ runtime prints when an exception escapes and
        // aborts the program, so its absence separates a failure code from an abort.
        EXPECT_FALSE(run.err.contains(QStringLiteral("terminate called"))) << run.err.toStdString();
    }
}

namespace {

// The process's caught signals, from its status in /proc; nothing when it is gone.
std::optional<quint64> caught_signals(qint64 pid) {
    // A process's /proc status file has a SigCgt line holding the mask of caught signals in
    // hexadecimal. mid(7) skips the seven characters of "SigCgt:". No file, or no such line, gives
    // nullopt.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return std::nullopt;
}

}  // namespace

// SIGTERM and SIGINT end the viewer as "Sair" does: the window closes and the program exits
// normally with code 0, instead of being killed by the signal.
TEST(ProgramTermination, TermAndIntCloseTheWindowAndExitNormally) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString photo = scratch.filePath(QStringLiteral("a.png"));
        copy_fixture("core/opaque_rgba.png", photo);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The state, configuration and data homes and TMPDIR all point into the scratch folder, so
        // the run leaves nothing in the real home.
        env.insert(QStringLiteral("XDG_STATE_HOME"), scratch.filePath(QStringLiteral("estado")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), scratch.filePath(QStringLiteral("dados")));
        env.insert(QStringLiteral("TMPDIR"), scratch.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(orvane::testing::program_path(), {photo});
        ASSERT_TRUE(process.waitForStarted());
        // The handler is in place once the process catches the signal.
        const quint64 bit = quint64(1) << (number - 1);
        bool catching = false;
        // Polls up to 600 times. Each miss waits up to 50 ms for the process to end and stops
        // polling if it has ended, so the wait is roughly 30 s at most.
        for (int i = 0; i < 600 && !catching; ++i) {
            const std::optional<quint64> caught = caught_signals(process.processId());
            catching = caught && (*caught & bit);
            if (!catching && process.waitForFinished(50)) break;
        }
        EXPECT_TRUE(catching) << "the program never handles the signal";
        // The signal is sent even when the handler was never seen, and the exit checks below then
        // report how the process ended.
        ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), number), 0);
        // Waits up to 60 s. A run that is still going is killed before the assertion ends the
        // test, so no process is left behind.
        const bool finished = process.waitForFinished(60000);
        if (!finished) process.kill();
        ASSERT_TRUE(finished);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
            << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 0);
    }
}
