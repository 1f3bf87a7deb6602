/*
 * Tests the viewer's file operations on copies of fixtures: name splitting, sending to the trash
 * with and without the question, renaming, clipboard copies, setting the wallpaper through a stub
 * feh, developing a RAW preview in full and making the app the default viewer. FileOps points the
 * XDG data home and the app's data directory at scratch folders, so the trash and stored data stay
 * inside a temporary directory, and clears the override in TearDown. Wallpaper builds on it by
 * leaving only a recording feh script on PATH. Results are read from the toast, NextBox captures
 * of message boxes, the files on disk and the window's state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "base/data_dir.h"
#include "decoders/decode.h"
#include "saving_support.h"
#include "settings/settings.h"
#include "support/env_guard.h"
#include "support/test_paths.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/saving/file_operations.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using namespace orvane::testing;
using namespace orvane::viewer;

namespace {

class FileOps : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Every scratch path below lives under home, so the fixture cannot go on without it.
        ASSERT_TRUE(home.isValid());
        // The trash and the data directory live in scratch folders.
        data_home = std::make_unique<EnvGuard>("XDG_DATA_HOME", home.filePath("data").toUtf8());
        // The app's data directory is redirected as well, and the override is cleared again in
        // TearDown so it does not carry into later tests.
        orvane::app::set_data_dir_override(home.filePath("orvane"));
        QDir().mkpath(home.filePath("orvane"));
        QDir().mkpath(home.filePath("data"));
    }
    void TearDown() override {
        orvane::app::set_data_dir_override(std::nullopt);
        WindowTest::TearDown();
    }
    // Copies three fixtures into the set folder as a.png, b.jpg and c.jpg, returned in that order.
    QStringList open_three() {
        const QStringList f{copy("red.png", "a.png", "set"), copy("blue.jpg", "b.jpg", "set"),
                            copy("green.jpg", "c.jpg", "set")};
        return f;
    }
    // The text of the last toast the window showed.
    QString toast() const { return w->toast()->text(); }

    QTemporaryDir home;
    // Held for the fixture's lifetime so XDG_DATA_HOME points at the scratch data folder during
    // each test.
    std::unique_ptr<EnvGuard> data_home;
};

TEST_F(FileOps, SplittingNamesKeepsLeadingDotsInTheStem) {
    // split_name cuts at the last dot, but dots at the start of the name belong to the stem:
    // .hidden has no extension and ..x.png keeps ..x as its stem.
    EXPECT_EQ(split_name("photo.jpg"), (std::pair<QString, QString>{"photo", ".jpg"}));
    EXPECT_EQ(split_name("a.b.tar.gz"), (std::pair<QString, QString>{"a.b.tar", ".gz"}));
    EXPECT_EQ(split_name(".hidden"), (std::pair<QString, QString>{".hidden", ""}));
    EXPECT_EQ(split_name("..x.png"), (std::pair<QString, QString>{"..x", ".png"}));
    EXPECT_EQ(split_name("sem"), (std::pair<QString, QString>{"sem", ""}));
}

TEST_F(FileOps, DeletingTheLastFileMovesToTheNewLastOneAndTheOnlyFileEmptiesTheView) {
    w->settings()->set("confirm_delete", false);
    const QStringList f = open_three();
    w->open_path(f[2]);
    ASSERT_TRUE(shows(f[2]));
    // Deleting the last of three files moves the view to f[1], which becomes the new last file.
    w->delete_current();
    EXPECT_FALSE(QFile::exists(f[2]));
    EXPECT_EQ(toast(), "Enviada para a lixeira");
    EXPECT_EQ(w->state().files(), (QStringList{f[0], f[1]}));
    EXPECT_EQ(w->strip()->count(), 2);
    ASSERT_TRUE(shows(f[1]));
    // The file went to the trash, not away.
    EXPECT_EQ(QDir(home.filePath("data/Trash/files")).entryList(QDir::Files), QStringList{"c.jpg"});

    const QString only = copy("red.png", "only.png", "solo");
    w->open_path(only);
    ASSERT_TRUE(shows(only));
    // Deleting the only file leaves no files, index -1, no record and the empty state visible.
    w->delete_current();
    EXPECT_TRUE(w->state().files().isEmpty());
    EXPECT_EQ(w->state().index(), -1);
    EXPECT_FALSE(w->state().current());
    EXPECT_TRUE(w->empty()->isVisibleTo(w.get()));
}

TEST_F(FileOps, TheTrashQuestionCanBeDeclinedOrSwitchedOff) {
    const QStringList f = open_three();
    w->open_path(f[0]);
    ASSERT_TRUE(shows(f[0]));
    NextBox seen([](QMessageBox& box) { click(box, "Cancelar"); });
    w->delete_current();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Mandar para a lixeira");
    EXPECT_EQ(seen.text, "Mandar “a.png” para a lixeira?");
    EXPECT_EQ(seen.informative, "Dá para recuperar depois pela lixeira do sistema.");
    EXPECT_EQ(seen.check, "Não perguntar de novo");
    EXPECT_TRUE(QFile::exists(f[0]));
    EXPECT_EQ(w->state().files().size(), 3);

    // Ticking the box before accepting turns confirm_delete off.
    NextBox accepted([](QMessageBox& box) {
        box.checkBox()->setChecked(true);
        click(box, "Mandar para a lixeira");
    });
    w->delete_current();
    EXPECT_TRUE(accepted.shown);
    EXPECT_FALSE(QFile::exists(f[0]));
    EXPECT_FALSE(w->settings()->get_bool("confirm_delete"));
    ASSERT_TRUE(shows(f[1]));  // the file that moved into the freed place
}

TEST_F(FileOps, AFailedTrashMoveWarnsAndChangesNothing) {
    w->settings()->set("confirm_delete", false);
    const QStringList f = open_three();
    w->open_path(f[1]);
    ASSERT_TRUE(shows(f[1]));
    // Trashing a file that no longer exists fails; the warning adds a reason after its fixed
    // prefix, and the file list and index stay unchanged.
    QFile::remove(f[1]);  // gone behind the viewer's back
    NextBox seen;
    w->delete_current();
    EXPECT_EQ(seen.title, "Lixeira");
    EXPECT_TRUE(seen.text.startsWith("Não foi possível mandar para a lixeira:\n"))
        << seen.text.toStdString();
    EXPECT_GT(seen.text.size(), QString("Não foi possível mandar para a lixeira:\n").size());
    EXPECT_EQ(w->state().files().size(), 3);
    EXPECT_EQ(w->state().index(), 1);
}

TEST_F(FileOps, RenameRules) {
    const QString photo = copy("blue.jpg", "photo.jpg", "ren");
    // taken.jpg exists only for the name-clash case.
    copy("red.png", "taken.jpg", "ren");
    w->open_path(photo);
    ASSERT_TRUE(shows(photo));
    struct Case {
        QString entered;
        QString expected_name;  // empty: nothing renamed
        QString warning;        // the warning's text, empty when none
    };
    // A name entered without an extension keeps the current one; the current name, blanks, or the
    // current name padded with spaces rename nothing and warn nothing.
    const QString forbidden = "O nome não pode ter \\ / : * ? \" < > |";
    // The cases run in order on the same current file, so each rename feeds the next: after "
    // praia " the file is praia.jpg, after praia.png it is praia.png, and férias 2024 then takes
    // the .png of that name.
    const std::vector<Case> cases = {
        {"photo", "", ""},
        {"   ", "", ""},
        {"  photo  ", "", ""},
        {"taken", "", "Já existe um arquivo com esse nome."},
        {"a:b", "", forbidden},
        {"a\"b", "", forbidden},
        {"a\\b", "", forbidden},
        {"dir/x", "", forbidden},
        {"q?", "", forbidden},
        {" praia ", "praia.jpg", ""},
        {"praia.png", "praia.png", ""},
        {"férias 2024", "férias 2024.png", ""},
    };
    const QByteArray content = read_bytes(photo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        const QString before = w->current_path();
        NextBox seen;
        const bool renamed = w->fileops()->rename_to(c.entered);
        // Gives the window 30 ms of event processing before the checks.
        QTest::qWait(30);
        EXPECT_EQ(renamed, !c.expected_name.isEmpty());
        EXPECT_EQ(seen.shown ? seen.text : QString(), c.warning);
        if (seen.shown) {
            EXPECT_EQ(seen.title, "Renomear");
        }
        if (!renamed) {
            EXPECT_EQ(w->current_path(), before);
            continue;
        }
        const QString now = QDir(folder("ren")).filePath(c.expected_name);
        EXPECT_EQ(w->current_path(), now);
        EXPECT_FALSE(QFile::exists(before));
        EXPECT_EQ(read_bytes(now), content);  // renamed, never converted
    }
}

TEST_F(FileOps, ARenameReusesTheDecodedRecordAndShowsTheNewNameAtOnce) {
    const QString photo = copy("blue.jpg", "photo.jpg", "ren2");
    w->open_path(photo);
    ASSERT_TRUE(shows(photo));
    const RecordPtr record = w->state().current();
    // The last request id is kept to show that the rename starts no new load.
    const quint64 requests = w->loader()->last_request_id();
    ASSERT_TRUE(w->fileops()->rename_to("praia"));
    const QString now = QDir(folder("ren2")).filePath("praia.jpg");
    EXPECT_EQ(w->state().current(), record);
    EXPECT_EQ(record->path, now);
    // The cache entry moves to the new path: a peek by the new path gives the same record and the
    // old path is gone.
    EXPECT_EQ(w->loader()->cache.peek(now), record);
    EXPECT_FALSE(w->loader()->cache.contains(photo));
    EXPECT_EQ(w->loader()->last_request_id(), requests);
    EXPECT_EQ(w->topbar()->lbl_name->text(), "praia.jpg");
    EXPECT_EQ(w->strip()->item(0)->toolTip(), "praia.jpg");
}

TEST_F(FileOps, ClipboardCopiesOfTheImageTheFileAndThePath) {
    const QString photo = copy("blue.jpg", "foto com espaço.jpg", "clip");
    w->open_path(photo);
    ASSERT_TRUE(shows(photo));
    // Turning the view first makes the copied image the transformed one, so its size is compared
    // with transformed_image.
    w->actions()->a_rot_r->trigger();
    w->copy_image();
    EXPECT_EQ(toast(), "Imagem copiada");
    EXPECT_EQ(QApplication::clipboard()->image().size(), w->canvas()->transformed_image().size());

    w->copy_file();
    EXPECT_EQ(toast(), "Arquivo copiado — cole numa pasta");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(photo)});
    EXPECT_EQ(data->text(), photo);
    // The GNOME copied-files target holds the action and the file's encoded URL; the space in the
    // file name is percent-encoded there.
    EXPECT_EQ(data->data("x-special/gnome-copied-files"),
              "copy\n" + QUrl::fromLocalFile(photo).toEncoded());

    w->copy_path();
    EXPECT_EQ(toast(), "Caminho copiado");
    EXPECT_EQ(QApplication::clipboard()->text(), photo);
}

class Wallpaper : public FileOps {
  protected:
    // Only feh is on PATH, on an unnamed desktop; it records its arguments.
    void SetUp() override {
        FileOps::SetUp();
        // PATH holds only bin, so feh is the only wallpaper tool that can be found.
        path_ = std::make_unique<EnvGuard>("PATH", bin.path().toUtf8());
        desktop_ = std::make_unique<EnvGuard>("XDG_CURRENT_DESKTOP", "");
        QFile stub(bin.filePath("feh"));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The stub writes each argument on its own line into feh.args next to itself.
        stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Shows a fixture and sets it as the wallpaper; feh's arguments.
    QStringList wallpaper_of(const QString& fixture_name, const QString& as) {
        const QString path = copy(fixture_name, as, "wall");
        w->open_path(path);
        EXPECT_TRUE(shows(path));
        return set_and_read();
    }
    QStringList set_and_read() {
        // Waits up to 5000 ms for the stub's output, then 50 ms more so the write can end; the
        // file is removed so the next call waits for fresh output.
        w->set_wallpaper();
        wait_until([&] { return QFile::exists(bin.filePath("feh.args")); }, 5000);
        QTest::qWait(50);
        const QString text = QString::fromUtf8(read_bytes(bin.filePath("feh.args")));
        QFile::remove(bin.filePath("feh.args"));
        return text.split('\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir bin;
    std::unique_ptr<EnvGuard> path_, desktop_;
};

TEST_F(Wallpaper, AnUnturnedJpegIsUsedItselfATurnedOneThroughTheCopy) {
    // An unturned JPEG is passed to feh by its own path.
    EXPECT_EQ(wallpaper_of("blue.jpg", "praia.jpg"),
              (QStringList{"--bg-fill", QDir(folder("wall")).filePath("praia.jpg")}));
    EXPECT_EQ(toast(), "Papel de parede alterado");

    w->actions()->a_rot_r->trigger();
    // Once the view is turned, feh gets a copy at wallpaper_copy_path holding the transformed
    // image.
    const QString copy_path = FileOperations::wallpaper_copy_path();
    EXPECT_EQ(set_and_read(), (QStringList{"--bg-fill", copy_path}));
    EXPECT_EQ(QImage(copy_path).size(), w->canvas()->transformed_image().size());

    // Without feh there is no tool left to run, and the failure toast shows.
    QFile::remove(bin.filePath("feh"));
    w->set_wallpaper();
    EXPECT_EQ(toast(), "Não deu para trocar o papel de parede");
}

TEST_F(Wallpaper, OtherFormatsGoThroughTheCopy) {
    EXPECT_EQ(wallpaper_of("three_frames.gif", "anim.gif"),
              (QStringList{"--bg-fill", FileOperations::wallpaper_copy_path()}));
}

}  // namespace

namespace {

// A camera file of the sample folder whose decode shows its embedded preview and whose sensor
// data can be developed in full, or nothing.
QString raw_with_preview() {
    // Searches the sample subfolders in this order and returns the first file whose plain decode
    // gives a RAW preview and whose raw_full decode succeeds without one; empty when none
    // qualifies, which skips the test.
    const QString samples = orvane::testing::samples_dir();
    for (const char* sub : {"nef", "dng", "pef", "cr3", "crw", "raw-kodak"}) {
        const QDir dir(QDir(samples).filePath(sub));
        for (const QString& name : dir.entryList(QDir::Files)) {
            const QString path = dir.filePath(name);
            if (!orvane::decoders::decode(path).raw_preview) continue;
            orvane::decoders::DecodeOptions full;
            full.raw_full = true;
            const orvane::decoders::Decoded developed = orvane::decoders::decode(path, full);
            if (developed.ok() && !developed.raw_preview) return path;
        }
    }
    return {};
}

TEST_F(FileOps, DevelopingARawPreviewAsksForAForcedFullDecode) {
    ORVANE_REQUIRE_SAMPLES();
    const QString sample = raw_with_preview();
    if (sample.isEmpty())
        GTEST_SKIP() << "no RAW sample with an embedded preview and developable sensor data";
    const QString path = QDir(folder("raw")).filePath(QFileInfo(sample).fileName());
    ASSERT_TRUE(QFile::copy(sample, path));
    w->open_path(path);
    ASSERT_TRUE(shows(path));
    // The opened record must be the embedded preview for the develop action to be enabled.
    ASSERT_TRUE(w->state().current()->raw_preview);
    EXPECT_TRUE(w->actions()->a_raw_full->isEnabled());
    const int gen = w->loader()->gen;
    // Developing bumps the loader generation by one and drops the cached record, so the file is
    // decoded again in full.
    w->develop_raw_full();
    EXPECT_EQ(toast(), "Revelando RAW…");
    EXPECT_EQ(w->loader()->gen, gen + 1);
    EXPECT_FALSE(w->loader()->cache.contains(path));
    // A full development can be slow, so the wait allows up to 120000 ms.
    ASSERT_TRUE(wait_until(
        [&] { return w->state().current() && !w->state().current()->raw_preview; }, 120000));
    EXPECT_TRUE(w->state().current()->ok()) << w->state().current()->error.toStdString();
    EXPECT_FALSE(w->actions()->a_raw_full->isEnabled());
    // Once developed there is nothing more to develop.
    const quint64 requests = w->loader()->last_request_id();
    w->develop_raw_full();
    EXPECT_EQ(w->loader()->last_request_id(), requests);
}

TEST_F(FileOps, TheDefaultViewerBoxTellsWhetherXdgMimeRan) {
    QTemporaryDir bin;
    // PATH names an empty folder, so xdg-mime is missing at first; the stub written next exits 0
    // and brings up the success box.
    EnvGuard path("PATH", bin.path().toUtf8());
    {
        NextBox seen;
        w->make_default_viewer();
        EXPECT_EQ(seen.title, "Visualizador padrão");
        EXPECT_EQ(seen.text,
                  "Não encontrei o xdg-mime. Use “Abrir com” no gerenciador de arquivos.");
    }
    QFile stub(bin.filePath("xdg-mime"));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nexit 0\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    NextBox seen;
    w->make_default_viewer();
    EXPECT_EQ(seen.text, "Orvane Photos agora é o visualizador padrão das imagens.");
}

}  // namespace
