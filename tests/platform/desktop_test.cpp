/*
 * Checks how the desktop helpers build file URIs, find programs on PATH and launch outside
 * programs, by making PATH hold only small shell scripts that record every argument they receive.
 * Each test writes the scripts it needs, calls one helper, then reads back the recorded calls.
 * Calls from programs started detached are polled for, while calls the helper waits on are read at
 * once. The cases cover odd characters passed without a shell, programs that cannot start,
 * revealing a file over D-Bus or by opening its folder, wallpaper choice by desktop and tools
 * present, and registering the viewer for every image type.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/desktop.h"
#include "platform/linux_mimes.h"
#include "support/env_guard.h"

using orvane::testing::EnvGuard;
namespace platform = orvane::platform;

namespace {

// A folder of stub programs on PATH (and nothing else) that record the arguments of every call,
// one file per call, so that the tests see exactly what each program received.
class StubDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bin.isValid() && calls.isValid());
        // PATH holds only the script folder, so no real desktop program on the machine can be
        // reached; the guards live as members so both variables stay set for the whole test.
        path_ = std::make_unique<EnvGuard>("PATH", bin.path().toUtf8());
        // The scripts read this variable to know where to write their records.
        log_ = std::make_unique<EnvGuard>("ORVANE_STUB_LOG", calls.path().toUtf8());
    }

    // A program that records its arguments (NUL-separated, closed by "END"); extra shell lines
    // run after the recording.
    void stub(const QString& name, const QString& extra = {}) {
        QFile file(bin.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each record is named after the program's base name and the shell's process id, so two
        // calls never share a file; END is written last so a file still being written can be told
        // apart from a finished one.
        file.write(
            ("#!/bin/sh\n"
             "out=\"$ORVANE_STUB_LOG/${0##*/}.$$\"\n"
             "{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; printf END; } > \"$out\"\n" +
             extra + "\n")
                .toUtf8());
        file.close();
        // Without the owner execute bit the helpers could not start the script.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The argument lists of the finished calls of a program, sorted.
    std::vector<QStringList> recorded(const QString& name) const {
        std::vector<QStringList> out;
        const QDir dir(calls.path());
        // The pattern keeps only this program's records, such as "xdg-open.4711", and leaves other
        // programs' records out.
        for (const QString& entry : dir.entryList({name + ".*"}, QDir::Files)) {
            QFile file(dir.filePath(entry));
            if (!file.open(QIODevice::ReadOnly)) continue;
            QByteArray bytes = file.readAll();
            // A record without END belongs to a call that has not finished writing and is not
            // counted yet.
            if (!bytes.endsWith("END")) continue;
            bytes.chop(3);
            QStringList args;
            // Splitting "a\0b\0" on NUL gives "a", "b" and a trailing empty part, which the next
            // line drops.
            for (const QByteArray& part : bytes.split('\0')) args.append(QString::fromUtf8(part));
            args.removeLast();  // after the last NUL
            out.push_back(args);
        }
        // Process ids, and so file names, do not follow call order, so the lists are sorted to
        // compare them reliably.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Waits until the program has recorded n calls (detached programs finish on their own).
    std::vector<QStringList> wait_calls(const QString& name, std::size_t n) const {
        // Polls up to 500 times at 10 ms, so about five seconds at most.
        for (int i = 0; i < 500 && recorded(name).size() < n; ++i) QTest::qWait(10);
        // With n of 0 this pause is all the waiting, which is how a test shows a program was never
        // called.
        QTest::qWait(50);  // a call too many would show up now
        return recorded(name);
    }

    QTemporaryDir bin, calls;
    std::unique_ptr<EnvGuard> path_, log_;
};

// Spaces, double quotes, an apostrophe and accented letters in one path; the URI below is its
// expected form, with the UTF-8 bytes, spaces and quotes percent-encoded and the apostrophe kept.
const QString kOddPath = QString::fromUtf8("/tmp/férias \"2024\"/it's a ção.jpg");
const QString kOddUri =
    QStringLiteral("file:///tmp/f%C3%A9rias%20%222024%22/it's%20a%20%C3%A7%C3%A3o.jpg");

TEST(DesktopHelpers, FileUrisArePercentEncodedAndProgramsAreFoundOnPath) {
    EXPECT_EQ(platform::file_uri(kOddPath), kOddUri);
    // Dot segments are resolved before encoding: "/a/./b/../c d.png" becomes "/a/c d.png", then
    // the space becomes %20.
    EXPECT_EQ(platform::file_uri("/a/./b/../c d.png"), "file:///a/c%20d.png");
    EnvGuard path("PATH", "/nonexistent-folder");
    // With PATH naming a missing folder even sh is not found, and an empty string is the not-found
    // answer.
    EXPECT_EQ(platform::find_program("sh"), QString());
}

TEST_F(StubDesktop, OddCharactersReachTheProgramAsOneArgumentWithoutAShell) {
    stub("xdg-open");
    // If a shell read this text, "touch injected" would create a file in the working folder, which
    // the last check looks for.
    const QString tricky = kOddPath + " ; touch injected $(id) `id` *";
    ASSERT_TRUE(platform::open_with_dialog(tricky));
    const auto calls = wait_calls("xdg-open", 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], QStringList{tricky});
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("injected")));
}

TEST_F(StubDesktop, AProgramThatCannotStartIsReportedAsFalse) {
    EXPECT_FALSE(platform::popen(bin.filePath("missing-program"), {"x"}));
    // The script folder is still empty here, so xdg-open cannot be found.
    EXPECT_FALSE(platform::open_with_dialog("/tmp/a.jpg"));  // no xdg-open on PATH
    EXPECT_FALSE(platform::run_and_wait(bin.filePath("missing-program"), {}).has_value());
}

TEST_F(StubDesktop, RevealAsksTheFileManagerOverDBusWithTheFileUri) {
    stub("dbus-send");
    stub("xdg-open");
    platform::reveal_in_folder(kOddPath);
    const auto calls = wait_calls("dbus-send", 1);
    ASSERT_EQ(calls.size(), 1u);
    // The file goes as a URI inside a string array, followed by an empty string argument.
    EXPECT_EQ(calls[0], (QStringList{"--session", "--dest=org.freedesktop.FileManager1",
                                     "--type=method_call", "/org/freedesktop/FileManager1",
                                     "org.freedesktop.FileManager1.ShowItems",
                                     "array:string:" + kOddUri, "string:"}));
    // xdg-open is present but must stay unused when the D-Bus call can be made.
    EXPECT_TRUE(wait_calls("xdg-open", 0).empty());
}

TEST_F(StubDesktop, WithoutDBusRevealOpensTheFolder) {
    stub("xdg-open");
    platform::reveal_in_folder(kOddPath);
    const auto calls = wait_calls("xdg-open", 1);
    ASSERT_EQ(calls.size(), 1u);
    // The fallback opens the containing folder as a plain path, not as a URI.
    EXPECT_EQ(calls[0], QStringList{QString::fromUtf8("/tmp/férias \"2024\"")});
}

TEST_F(StubDesktop, WallpaperBranchesFollowTheDesktopAndTheToolsPresent) {
    const QString img = QString::fromUtf8("/tmp/minhas fotos/praia ção.jpg");
    const QString uri = platform::file_uri(img);
    struct Case {
        const char* desktop;
        QStringList tools;
        QString program;  // the program expected to be called
        std::vector<QStringList> calls;
        bool result;
    };
    const std::vector<Case> cases = {
        {"KDE",
         {"plasma-apply-wallpaperimage", "gsettings", "feh"},
         "plasma-apply-wallpaperimage",
         {{img}},
         true},
        // A KDE desktop without the Plasma tool goes on to gsettings.
        {"KDE",
         {"gsettings", "feh"},
         "gsettings",
         {{"set", "org.gnome.desktop.background", "picture-uri", uri},
          {"set", "org.gnome.desktop.background", "picture-uri-dark", uri}},
         true},
        {"ubuntu:GNOME",
         {"gsettings", "feh"},
         "gsettings",
         {{"set", "org.gnome.desktop.background", "picture-uri", uri},
          {"set", "org.gnome.desktop.background", "picture-uri-dark", uri}},
         true},
        {"MATE",
         {"gsettings"},
         "gsettings",
         {{"set", "org.mate.background", "picture-filename", img}},
         true},
        {"X-Cinnamon",
         {"gsettings"},
         "gsettings",
         {{"set", "org.cinnamon.desktop.background", "picture-uri", uri},
          {"set", "org.cinnamon.desktop.background", "picture-uri-dark", uri}},
         true},
        // Plasma's tool alone is not enough on another desktop.
        {"GNOME", {"plasma-apply-wallpaperimage", "feh"}, "feh", {{"--bg-fill", img}}, true},
        {"", {"feh"}, "feh", {{"--bg-fill", img}}, true},
        {"GNOME", {}, "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.tools.join(',').toStdString());
        // Scripts and records of the previous case are removed so that they cannot leak into this
        // one.
        for (const QString& f : QDir(bin.path()).entryList(QDir::Files))
            QFile::remove(bin.filePath(f));
        for (const QString& f : QDir(calls.path()).entryList(QDir::Files))
            QFile::remove(calls.filePath(f));
        for (const QString& tool : c.tools) stub(tool);
        EnvGuard desktop("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(platform::set_wallpaper(img), c.result);
        // The last case has no tool at all, so no program is expected and the result is false.
        if (!c.program.isEmpty()) {
            // The gsettings branches for the GNOME and Cinnamon schemas write two keys, light and
            // dark, so two calls are awaited; the MATE branch writes a plain path in one call.
            EXPECT_EQ(wait_calls(c.program, c.calls.size()), c.calls);
        }
        // No other tool ran.
        for (const QString& tool : c.tools)
            if (tool != c.program) {
                // Tools later in the order of preference must stay untouched once an earlier one
                // was chosen.
                EXPECT_TRUE(recorded(tool).empty()) << tool.toStdString();
            }
    }
}

TEST_F(StubDesktop, XfceSetsEveryLastImagePropertyAndWaitsForEach) {
    const QString img = QString::fromUtf8("/tmp/dois monitores/ção.png");
    // Listing prints the properties; each write is recorded before the function returns.
    stub("xfconf-query",
         "case \"$*\" in *-l*) printf '%s\\n' /backdrop/screen0/monitor0/workspace0/last-image "
         "/backdrop/screen0/monitor0/workspace0/image-style "
         "'/backdrop/screen0/monitorHDMI-1/workspace0/last-image  ';; esac");
    stub("gsettings");
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "XFCE");
    ASSERT_TRUE(platform::set_wallpaper(img));
    // set_wallpaper waits for each xfconf-query call, so all records are complete when it returns.
    const auto calls = recorded("xfconf-query");  // no waiting: they ran to completion
    // The trailing spaces are trimmed from the second monitor's property before it is written.
    EXPECT_EQ(calls, (std::vector<QStringList>{
                         {"-c", "xfce4-desktop", "-l"},
                         {"-c", "xfce4-desktop", "-p",
                          "/backdrop/screen0/monitor0/workspace0/last-image", "-s", img},
                         {"-c", "xfce4-desktop", "-p",
                          "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-s", img},
                     }));
    // On this desktop gsettings is present but not used.
    EXPECT_TRUE(recorded("gsettings").empty());
}

TEST_F(StubDesktop, XfceWithoutLastImagePropertiesStillSucceeds) {
    stub("xfconf-query");
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_TRUE(platform::set_wallpaper("/tmp/a.png"));
    // An empty listing leaves only the listing call, and the result is still true.
    EXPECT_EQ(recorded("xfconf-query"), (std::vector<QStringList>{{"-c", "xfce4-desktop", "-l"}}));
}

TEST_F(StubDesktop, DefaultViewerRegistersEveryTypeInOneXdgMimeCall) {
    // Without xdg-open on PATH the helper reports false.
    EXPECT_FALSE(platform::open_default_apps_settings());  // no xdg-mime
    stub("xdg-mime", "exit 3");                            // its status is not looked at
    ASSERT_TRUE(platform::open_default_apps_settings());
    const auto calls = recorded("xdg-mime");
    ASSERT_EQ(calls.size(), 1u);
    QStringList expected{"default", "orvane-photos.desktop"};
    // Types follow in the same order as the list.
    for (const char* mime : platform::LINUX_MIMES) expected.append(mime);
    EXPECT_EQ(calls[0], expected);
    // The count pins the total: two leading arguments plus every entry of the type list.
    EXPECT_EQ(calls[0].size(), 60);
}

}  // namespace
