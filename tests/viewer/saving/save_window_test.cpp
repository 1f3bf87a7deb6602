/*
 * Drives the viewer window through its saving paths: Save As into each format of
 * decoders::SAVE_FORMATS with the file read back, an encoder that refuses, saving a pending turn
 * into the file behind a confirmation box, a file changed on disk since it was shown, and files
 * with several frames or pages. A last test checks how the saver fits an image on a printed page.
 * NextBox observes and answers the modal message boxes, and the saved bytes are checked with
 * read_bytes and, where installed, with outside tools.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

#include "decoders/decode.h"
#include "decoders/format_registry.h"
#include "saving_support.h"
#include "settings/settings.h"
#include "support/test_paths.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/saving/image_saver.h"
#include "writers/jpeg_turn.h"
#include "writers/save_options.h"
#include "viewer/window/toast.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using namespace orvane::testing;
using namespace orvane::viewer;
namespace decoders = orvane::decoders;

namespace {

class SaveWindow : public WindowTest {
  protected:
    // Opens path and waits for it.
    void show(const QString& path) {
        // Fails the test when the path is not shown or did not decode, printing the record's
        // error.
        w->open_path(path);
        ASSERT_TRUE(shows(path));
        ASSERT_TRUE(w->state().current()->ok()) << w->state().current()->error.toStdString();
    }
    // A 100 x 40 picture whose left half is transparent.
    QString half_transparent() {
        // Columns 0 to 49 stay fully transparent and 50 to 99 are opaque red, so pixel (10, 20)
        // probes the transparent half and (90, 20) the opaque one.
        QImage image(100, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(50, 0, 50, 40, QColor(200, 30, 30));
        const QString path = QDir(folder("alpha")).filePath("meia.png");
        image.save(path);
        return path;
    }
    // Sizes of the entries of an icon file, from its directory.
    static QList<int> icon_sizes(const QByteArray& ico) {
        QList<int> sizes;
        // The entry count is the little-endian 16-bit value at bytes 4 and 5. The 16-byte
        // directory entries follow from byte 6, and each starts with its width, where 0 means 256;
        // for example, entry 2 starts at byte 6 + 32 = 38.
        const int count = uchar(ico[4]) | (uchar(ico[5]) << 8);
        for (int i = 0; i < count; ++i) {
            const int side = uchar(ico[6 + 16 * i]);
            sizes.append(side == 0 ? 256 : side);
        }
        return sizes;
    }
};

TEST_F(SaveWindow, EachSaveFormatWritesAFileThatReadersReadBack) {
    show(half_transparent());
    const QString out = folder("out");
    for (const auto& row : decoders::SAVE_FORMATS) {
        SCOPED_TRACE(row.encoder.toStdString());
        // The chosen name has no extension; the saver must add the selected filter's, so the file
        // is expected at chosen plus "." plus the extension.
        const QString filter = row.label + " (*." + row.extension + ")";
        const QString chosen = QDir(out).filePath("copia_" + row.extension);
        ASSERT_TRUE(w->saver()->save_as_to(chosen, filter));
        const QString path = chosen + "." + row.extension;
        EXPECT_EQ(w->toast()->text(), "Salva: " + QFileInfo(path).fileName());
        // An icon shows its largest entry; identify reads its first.
        const bool ico = row.encoder == "ICO";
        const QSize expected = ico ? QSize(16, 16) : QSize(100, 40);
        const decoders::Decoded again = decoders::decode(path);
        ASSERT_TRUE(again.ok()) << again.error.toStdString();
        // A PDF's page size is not compared with the image's.
        if (row.encoder != "PDF") {
            EXPECT_EQ(again.frames[0].size(), ico ? QSize(64, 64) : expected);
        }
        // An independent reader where one is installed (ImageMagick has no QOI or JPEG XL coder
        // here, and its policy refuses PDF).
        if (row.encoder == "JXL") {
            const auto info = run_tool("jxlinfo", {path});
            if (info) {
                EXPECT_TRUE(info->contains("100x40")) << info->toStdString();
            }
        } else if (row.encoder == "PDF") {
            const auto size = run_tool("exiftool", {"-s", "-s", "-s", "-PageCount", path});
            if (size) {
                EXPECT_EQ(*size, "1");
            }
            EXPECT_TRUE(read_bytes(path).startsWith("%PDF"));
        } else if (row.encoder != "QOI") {
            const auto size = identify_size(path);
            if (size) {
                EXPECT_EQ(*size, expected);
            }
        } else {
            EXPECT_TRUE(read_bytes(path).startsWith("qoif"));
        }
        const QImage first = again.frames.isEmpty() ? QImage() : again.frames[0];
        if (row.encoder == "JPEG") {  // composited on white
            // The fully transparent pixel must come out near white, so red and blue are at least
            // 250.
            EXPECT_GE(qRed(first.pixel(10, 20)), 250);
            EXPECT_GE(qBlue(first.pixel(10, 20)), 250);
        } else if (row.encoder == "GIF" || row.encoder == "PNG" || row.encoder == "TGA") {
            // These formats must keep the alpha: 0 in the left half and 255 in the right.
            EXPECT_EQ(qAlpha(first.pixel(10, 20)), 0);
            EXPECT_EQ(qAlpha(first.pixel(90, 20)), 255);
        } else if (row.encoder == "ICO") {
            EXPECT_EQ(icon_sizes(read_bytes(path)), (QList<int>{16, 24, 32, 48, 64}));
        }
    }
    // After every format has been saved, no temporary file remains in the output folder.
    EXPECT_TRUE(temp_files(out).isEmpty());
}

TEST_F(SaveWindow, AnEncoderThatRefusesLeavesTheTargetAndWarns) {
    QImage wide(70000, 2, QImage::Format_RGB32);  // beyond JPEG's largest side
    wide.fill(Qt::gray);
    const QString source = QDir(folder("wide")).filePath("largo.png");
    ASSERT_TRUE(wide.save(source));
    show(source);
    const QString target = QDir(folder("wide")).filePath("antes.jpg");
    QFile::copy(fixture("saving/aligned.jpg"), target);
    const QByteArray before = read_bytes(target);
    // With no action, NextBox closes the warning, so save_as_to can return; its texts are recorded
    // for the checks. The target already holds a valid JPEG whose bytes must survive.
    NextBox seen;
    EXPECT_FALSE(w->saver()->save_as_to(target, "JPEG (*.jpg)"));
    EXPECT_EQ(seen.title, "Salvar como");
    EXPECT_TRUE(seen.text.startsWith("Não foi possível salvar:\n")) << seen.text.toStdString();
    EXPECT_EQ(read_bytes(target), before);
    EXPECT_TRUE(temp_files(folder("wide")).isEmpty());
}

TEST_F(SaveWindow, SaveInPlaceAsksWritesTheTurnAndShowsTheNewFile) {
    const QString path = copy_saving_fixture("orient6.jpg", folder("place"));
    show(path);
    EXPECT_EQ(w->state().current()->frames[0].size(), QSize(48, 64));  // orientation 6 applied
    const QByteArray before = read_bytes(path);
    // The turn stays pending on the canvas, which must enable a_save.
    w->actions()->a_rot_r->trigger();
    ASSERT_TRUE(w->actions()->a_save->isEnabled());

    // The first attempt is cancelled, and the file must keep its bytes.
    NextBox seen([](QMessageBox& box) { click(box, "Cancelar"); });
    w->save_in_place();
    EXPECT_EQ(seen.title, "Salvar no arquivo");
    EXPECT_EQ(seen.text, "Gravar o giro/espelho em “orient6.jpg”?");
    EXPECT_EQ(seen.informative, "O arquivo original será substituído.");
    EXPECT_EQ(seen.check, "Não perguntar de novo");
    EXPECT_EQ(read_bytes(path), before);

    // The second attempt is accepted with the check box ticked, which must clear confirm_overwrite
    // in the settings.
    NextBox accepted([](QMessageBox& box) {
        box.checkBox()->setChecked(true);
        click(box, "Salvar");
    });
    // Kept to detect the moment the window reloads the file as a new record.
    const RecordPtr old = w->state().current();
    w->save_in_place();
    EXPECT_TRUE(accepted.shown);
    EXPECT_FALSE(w->settings()->get_bool("confirm_overwrite"));
    EXPECT_EQ(w->toast()->text(), "Salva no arquivo");
    ASSERT_TRUE(wait_until([&] { return w->state().current() && w->state().current() != old; }));
    // Orientation 6 showed the stored 64 x 48 pixels as 48 x 64; one more right turn gives 64 x
    // 48, now written with orientation 1, so plain readers see the same size.
    EXPECT_EQ(w->state().current()->frames[0].size(),
              QSize(64, 48));  // a half turn of the stored pixels
    EXPECT_FALSE(w->canvas()->has_transform());
    EXPECT_EQ(jpeg_orientation(read_bytes(path)), 1);
    EXPECT_EQ(QImage(path).size(), QSize(64, 48));
}

TEST_F(SaveWindow, AFileChangedOnDiskSinceItWasShownIsNotOverwritten) {
    // With confirmation off, the only box expected is the failure warning.
    w->settings()->set("confirm_overwrite", false);
    const QString path = copy_saving_fixture("aligned.jpg", folder("stale"));
    show(path);
    w->actions()->a_rot_r->trigger();
    // Another program replaces the file meanwhile.
    QFile::remove(path);
    QFile::copy(fixture("saving/unaligned.jpg"), path);
    const QByteArray replaced = read_bytes(path);
    NextBox seen;
    w->save_in_place();
    EXPECT_EQ(seen.title, "Salvar");
    EXPECT_TRUE(seen.text.startsWith("Não foi possível salvar:\n")) << seen.text.toStdString();
    EXPECT_EQ(read_bytes(path), replaced);
    // The pending turn stays on the canvas after the refusal.
    EXPECT_TRUE(w->canvas()->has_transform());
}

TEST_F(SaveWindow, AnimationsAndPagedFilesCannotBeSavedInPlace) {
    w->settings()->set("confirm_overwrite", false);
    for (const char* name : {"three_frames.gif", "three_pages.tif"}) {
        SCOPED_TRACE(name);
        const QString path = copy(name, name, "disabled");
        show(path);
        w->actions()->a_rot_r->trigger();
        // With several frames or pages, saving in place is disabled, and calling save_in_place
        // anyway leaves the file untouched; Save As stays available.
        EXPECT_FALSE(w->actions()->a_save->isEnabled());
        const QByteArray before = read_bytes(path);
        w->save_in_place();
        EXPECT_EQ(read_bytes(path), before);
        EXPECT_TRUE(w->actions()->a_save_as->isEnabled());
    }
}

// On 300 x 200 the 100 x 100 image scales to 200 x 200 at x0 = 50, y0 = 0; on 200 x 300 it lands
// at x0 = 0, y0 = 50. Pixels one inside each corner must be red, and pixels two outside, on a side
// with a margin, must be white.
TEST(Printing, TheImageIsFittedAndCentredOnThePage) {
    for (const QSize page : {QSize(300, 200), QSize(200, 300)}) {
        QImage device(page, QImage::Format_RGB32);
        device.fill(Qt::white);
        QImage red(100, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        ImageSaver::paint_fitted(device, red);
        const int side = std::min(page.width(), page.height());
        const int x0 = (page.width() - side) / 2, y0 = (page.height() - side) / 2;
        EXPECT_EQ(device.pixel(x0 + 1, y0 + 1), QColor(Qt::red).rgb());
        EXPECT_EQ(device.pixel(x0 + side - 2, y0 + side - 2), QColor(Qt::red).rgb());
        if (x0 > 0) {
            EXPECT_EQ(device.pixel(x0 - 2, page.height() / 2), QColor(Qt::white).rgb());
        }
        if (y0 > 0) {
            EXPECT_EQ(device.pixel(page.width() / 2, y0 - 2), QColor(Qt::white).rgb());
        }
    }
}

}  // namespace
