/*
 * Tests how the window builds and keeps its file list: opening a folder, a single file or a loose
 * set of paths, natural and changeable sort order, the recent list, and how a watched folder
 * reacts when files appear, change or disappear. Each test drives the window through open_path,
 * go, step or its actions and then checks the resulting state (files, index, current record)
 * against the watcher, the settings and the visible count label and thumbnail strip. WatchTest
 * waits for the rescan timer to start and then stop before it checks anything, so every folder
 * change has been picked up first.
 */
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "settings/settings.h"
#include "viewer/browsing/navigator.h"
#include "viewer/loading/image_loader.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using orvane::testing::wait_until;
using orvane::testing::WindowTest;

namespace {

QStringList names(const QStringList& paths) {
    // Reduces paths to file names so that expectations do not depend on the scratch directory.
    QStringList out;
    for (const QString& p : paths) out.append(QFileInfo(p).fileName());
    return out;
}

using NavigationTest = WindowTest;

TEST_F(NavigationTest, AFolderOpensInNaturalOrderAndTheOrderCanChange) {
    copy("red.png", "img_1.png", "n");
    copy("blue.jpg", "img_2.jpg", "n");
    const QString ten = copy("green.jpg", "IMG_10.jpg", "n");
    copy("notes.txt", "readme.txt", "n");
    w->open_path(folder("n"));
    // Natural order: IMG_10 follows img_2 despite its capitals, because the numbers compare as
    // numbers; readme.txt is left out of a folder listing.
    EXPECT_EQ(names(w->state().files()), (QStringList{"img_1.png", "img_2.jpg", "IMG_10.jpg"}));
    EXPECT_EQ(w->state().folder(), folder("n"));
    EXPECT_TRUE(w->watcher()->directories().contains(folder("n")));
    EXPECT_EQ(w->settings()->get_list("recent"), QStringList{folder("n")});
    EXPECT_EQ(w->strip()->count(), 3);
    w->go(2);
    ASSERT_TRUE(shows(ten));
    const auto shown = w->state().current();
    // Descending order: the same record stays current and moves to index 0, and the count label
    // and strip row follow it.
    w->actions()->a_sort_desc->trigger();
    EXPECT_TRUE(w->settings()->get_bool("sort_desc"));
    EXPECT_EQ(names(w->state().files()), (QStringList{"IMG_10.jpg", "img_2.jpg", "img_1.png"}));
    EXPECT_EQ(w->state().index(), 0);  // the same image, at its new position
    EXPECT_EQ(w->state().current(), shown);
    EXPECT_EQ(w->topbar()->lbl_count->text(), "1 de 3");
    EXPECT_EQ(w->strip()->currentRow(), 0);
    w->actions()->sort_action("tipo")->trigger();
    EXPECT_EQ(w->settings()->get_string("sort_key"), "tipo");
    // The sort by type keeps the descending setting in force.
    EXPECT_EQ(names(w->state().files()),
              (QStringList{"img_1.png", "IMG_10.jpg", "img_2.jpg"}));  // png, jpg, jpg descending
    EXPECT_EQ(w->state().index(), 1);
}

TEST_F(NavigationTest, AnEmptyFolderChangesNothing) {
    const QString red = copy("red.png", "red.png", "full");
    // Called only to create the empty folder.
    folder("empty");
    w->open_path(red);
    w->open_path(folder("empty"));
    EXPECT_EQ(w->toast()->text(), "Nenhuma imagem nesta pasta");
    EXPECT_EQ(w->state().files(), QStringList{red});
    EXPECT_EQ(w->state().folder(), folder("full"));
}

TEST_F(NavigationTest, ATextFileOpenedDirectlyJoinsTheListAtItsPlace) {
    copy("red.png", "a.png");
    copy("blue.jpg", "c.jpg");
    const QString txt = copy("notes.txt", "b.txt");
    // Opened directly, a text file joins the list even though a folder listing leaves such files
    // out, and it shows as a failed record.
    w->open_path(txt);
    EXPECT_EQ(names(w->state().files()), (QStringList{"a.png", "b.txt", "c.jpg"}));
    EXPECT_EQ(w->state().index(), 1);
    ASSERT_TRUE(shows(txt));
    EXPECT_FALSE(w->state().current()->ok());
    EXPECT_FALSE(w->state().current()->error.isEmpty());
}

TEST_F(NavigationTest, SeveralPathsMakeALooseListOfExistingPaths) {
    const QString a = copy("red.png", "z.png", "x");
    const QString b = copy("blue.jpg", "y.jpg", "x");
    // The empty string, the missing file and the second copy of a are all dropped; what remains is
    // sorted and has no folder and no watched directory.
    w->open_paths({"", a, scratch.filePath("nothing.png"), b, a});
    EXPECT_EQ(names(w->state().files()), (QStringList{"y.jpg", "z.png"}));
    EXPECT_TRUE(w->state().folder().isEmpty());
    EXPECT_TRUE(w->watcher()->directories().isEmpty());
    w->open_paths({scratch.filePath("nothing.png")});
    EXPECT_EQ(w->state().files().size(), 2);  // nothing happens
    w->open_paths(
        {QDir(folder("x")).filePath("../x/./z.png")});  // one path: opened with its folder
    // The dotted path resolves to folder x, and the current entry equals a.
    EXPECT_EQ(w->state().folder(), folder("x"));
    EXPECT_EQ(w->state().files()[w->state().index()], a);
}

TEST_F(NavigationTest, RecentListKeepsFifteenWithoutDuplicates) {
    QStringList opened;
    // Each file sits in its own folder, so every open adds a separate recent entry, here the file
    // path itself.
    for (int i = 0; i < 16; ++i)
        opened.append(copy("red.png", QString("r%1.png").arg(i), QString("d%1").arg(i)));
    for (const QString& p : opened) w->open_path(p);
    // Reopening an entry already in the list moves it to the front rather than adding it a second
    // time.
    w->open_path(opened[5]);
    const QStringList recent = w->settings()->get_list("recent");
    EXPECT_EQ(recent.size(), 15);
    EXPECT_EQ(recent.first(), opened[5]);
    EXPECT_EQ(recent.count(opened[5]), 1);
    EXPECT_FALSE(recent.contains(opened[0]));  // the oldest went out
    // After opened[5], the next most recent is the last file opened in the loop.
    EXPECT_EQ(recent[1], opened[15]);
}

class WatchTest : public NavigationTest {
  protected:
    // Lets the watcher see the change and the 700 ms quiet period pass.
    void settle() {
        // Up to 3000 ms for the timer to start and then 3000 ms for it to run out; the extra 30 ms
        // let queued work after the rescan run.
        ASSERT_TRUE(wait_until([&] { return w->rescan_timer()->isActive(); }, 3000));
        ASSERT_TRUE(wait_until([&] { return !w->rescan_timer()->isActive(); }, 3000));
        QTest::qWait(30);
    }
};

TEST_F(WatchTest, ANewImageKeepsTheCurrentOne) {
    const QString b = copy("red.png", "b.png", "w");
    w->open_path(b);
    ASSERT_TRUE(shows(b));
    const auto shown = w->state().current();
    EXPECT_EQ(w->topbar()->lbl_count->text(), "1 de 1");
    copy("blue.jpg", "a.jpg", "w");
    settle();
    EXPECT_EQ(names(w->state().files()), (QStringList{"a.jpg", "b.png"}));
    // a.jpg sorts in front, so the shown b.png moves from index 0 to 1 without being reloaded.
    EXPECT_EQ(w->state().index(), 1);
    EXPECT_EQ(w->state().current(), shown);
    EXPECT_EQ(w->topbar()->lbl_count->text(), "2 de 2");
    EXPECT_EQ(w->strip()->count(), 2);
}

TEST_F(WatchTest, AnEditedCurrentFileIsShownAgain) {
    const QString a = copy("red.png", "a.png", "w");
    w->open_path(a);
    ASSERT_TRUE(shows(a));
    const auto old = w->state().current();
    QTest::qWait(20);  // a later modification time
    QImage blue(50, 40, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // The new picture is written elsewhere and renamed over the old file, so the watcher sees a
    // replaced file with a new size.
    ASSERT_TRUE(blue.save(a + ".tmp.png"));
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QFile::rename(a + ".tmp.png", a));
    settle();
    ASSERT_TRUE(wait_until([&] { return w->state().current() && w->state().current() != old; }));
    EXPECT_EQ(w->state().current()->path, a);
    // Width 50 comes from the new blue picture, not the old file.
    EXPECT_EQ(w->state().current()->width, 50);
}

TEST_F(WatchTest, ADeletedCurrentFileGivesWayToItsNeighbour) {
    copy("red.png", "a.png", "w");
    const QString b = copy("blue.jpg", "b.jpg", "w");
    const QString c = copy("green.jpg", "c.jpg", "w");
    w->open_path(b);
    ASSERT_TRUE(shows(b));
    ASSERT_TRUE(QFile::remove(b));
    settle();
    EXPECT_EQ(names(w->state().files()), (QStringList{"a.png", "c.jpg"}));
    // b.jpg was at index 1; c.jpg takes that index, and b's record is also dropped from the cache.
    EXPECT_EQ(w->state().index(), 1);
    ASSERT_TRUE(shows(c));
    EXPECT_FALSE(w->loader()->cache.contains(b));
    // The last file going away too leaves the previous one...
    ASSERT_TRUE(QFile::remove(c));
    settle();
    // With c gone as well, index 1 is past the end and a.png at index 0 remains.
    EXPECT_EQ(w->state().index(), 0);
    // ...and an empty folder the empty viewer.
    ASSERT_TRUE(QFile::remove(QDir(folder("w")).filePath("a.png")));
    settle();
    EXPECT_EQ(w->state().index(), -1);
    EXPECT_TRUE(w->state().files().isEmpty());
    EXPECT_EQ(w->state().current(), nullptr);
}

}  // namespace
