// The image remembered for after an update is reopened by the next start of the program, once.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "qstring_printer.h"
#include "support/test_paths.h"

namespace {

// One program start: its arguments, where the placeholder OTHER is later replaced by a real image
// path, and whether the remembered image is the one expected to open.
struct Start {
    QStringList arguments;  // besides the program
    bool resumes;           // the remembered image is opened
};

// Gives gtest a readable description of each parameter in failure messages.
void PrintTo(const Start& start, std::ostream* os) {
    *os << (start.resumes ? "no paths" : "a path");
}

class ResumeTest : public ::testing::TestWithParam<Start> {};

TEST_P(ResumeTest, TheRememberedImageOpensOnlyWithoutPathsAndIsForgotten) {
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("state/orvane-photos"));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString image = home.filePath(QStringLiteral("remembered.png"));
    const QString other = home.filePath(QStringLiteral("other.png"));
    ASSERT_TRUE(QFile::copy(orvane::testing::fixture(QStringLiteral("viewer/red.png")), image));
    ASSERT_TRUE(QFile::copy(orvane::testing::fixture(QStringLiteral("viewer/red.png")), other));
    // The settings file goes into the state folder that XDG_STATE_HOME points at below, and the
    // running program rewrites it.
    const QString ini = QDir(data).filePath(QStringLiteral("configuracoes.ini"));
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("resume_after_update"), image);
        settings.setValue(QStringLiteral("single_instance"), false);
        settings.setValue(QStringLiteral("check_updates"), false);
    }
    // HOME, the XDG folders and TMPDIR all point into the temporary home, so the program reads the
    // prepared settings and leaves the user's own files alone; the offscreen platform lets it
    // start without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    QStringList arguments = GetParam().arguments;
    // Swaps the placeholder for the second image's path; the WithoutPaths case has no arguments at
    // all.
    arguments.replaceInStrings(QStringLiteral("OTHER"), other);
    program.start(orvane::testing::program_path(), arguments);
    ASSERT_TRUE(program.waitForStarted());

    // The program records every opened image among the recent ones.
    const QString expected = GetParam().resumes ? image : other;
    QElapsedTimer clock;
    clock.start();
    // Starts as the remembered path, so if the program never clears the key the final check
    // reports it.
    QString resume = image;
    QString recent;
    while (clock.elapsed() < 60000) {
        // A new QSettings each round re-reads the file the running program writes.
        QSettings settings(ini, QSettings::IniFormat);
        resume = settings.value(QStringLiteral("resume_after_update")).toString();
        recent = settings.value(QStringLiteral("recent")).toStringList().join(QLatin1Char('\n'));
        // Stops once the key is cleared and the expected image is among the recent ones; otherwise
        // it keeps waiting for up to 60 s.
        if (resume.isEmpty() && recent.contains(expected)) break;
        QTest::qWait(100);
    }
    // The program keeps running after opening the image, so it is killed once the answer is known
    // or time is up.
    program.kill();
    program.waitForFinished();
    EXPECT_EQ(resume, QString());
    EXPECT_TRUE(recent.contains(expected)) << recent.toStdString();
    // With a path, the remembered image must not be opened at all, yet the key must still be
    // cleared.
    if (!GetParam().resumes) {
        EXPECT_FALSE(recent.contains(image)) << recent.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, ResumeTest,
                         ::testing::Values(Start{{}, true},
                                           Start{{QStringLiteral("OTHER")}, false}),
                         [](const ::testing::TestParamInfo<Start>& info) {
                             return info.param.resumes ? "WithoutPaths" : "WithAPath";
                         });

}  // namespace
