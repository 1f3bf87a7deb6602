/*
 * Drives the viewer window through its editing tools on copies of the saving fixtures: the crop
 * overlay with its snap, ratio and Enter/Esc keys, in-place crop and resize, copies saved in
 * several formats, the histogram overlay and the resize dialog. Each window test opens a file
 * through EditWindow::show, then acts through the window's edit tools or overlays. It then checks
 * the bytes on disk and the record the window shows afterwards. After an in-place write, the new
 * record is awaited with wait_until until state().current() differs from the one kept before the
 * save. Message boxes are answered or captured through NextBox.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "saving_support.h"
#include "settings/settings.h"
#include "support/test_paths.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/editing/crop_overlay.h"
#include "viewer/editing/edit_tools.h"
#include "viewer/editing/histogram_overlay.h"
#include "viewer/editing/resize_dialog.h"
#include "viewer/saving/image_saver.h"
#include "writers/jpeg_crop.h"
#include "writers/jpeg_turn.h"
#include "viewer/state/viewer_state.h"
#include "window_fixture.h"

using namespace orvane::testing;
using namespace orvane::viewer;

namespace {

// True for a strongly red pixel: red above 150 while green and blue stay under 100.
bool reddish(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}

class EditWindow : public WindowTest {
  protected:
    // Shows the window at 900 x 700, opens the path and requires that it is shown and decoded
    // without error; the record's error text is printed on failure.
    void show(const QString& path) {
        w->show();
        w->resize(900, 700);
        w->open_path(path);
        ASSERT_TRUE(shows(path));
        ASSERT_TRUE(w->state().current()->ok()) << w->state().current()->error.toStdString();
    }
    // Drags on the crop overlay between two points of the shown image.
    void drag(QPointF from, QPointF to) {
        // to_widget maps image coordinates to the overlay's widget coordinates, so from and to are
        // pixels of the shown image, e.g. {64, 48} is the bottom-right corner of a 64 x 48
        // picture.
        CropOverlay* overlay = w->edit()->crop_overlay();
        const QPoint a = overlay->to_widget(from).toPoint(), b = overlay->to_widget(to).toPoint();
        QTest::mousePress(overlay, Qt::LeftButton, {}, a);
        // The move to the midpoint gives the overlay an intermediate move event between press and
        // release, not just a jump to the end point.
        QTest::mouseMove(overlay, (a + b) / 2);
        QTest::mouseMove(overlay, b);
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, b);
    }
};

TEST_F(EditWindow, ACropDraggedOnTheGridGoesIntoTheJpegWithoutLossOnEnter) {
    // With the question left on, the in-place write would first stop at an overwrite box, as the
    // declined case further down shows.
    w->settings()->set("confirm_overwrite", false);
    const QString path = copy_saving_fixture("aligned.jpg", folder("crop"));  // 64 x 48
    show(path);
    w->edit()->a_crop->trigger();
    CropOverlay* overlay = w->edit()->crop_overlay();
    ASSERT_TRUE(overlay->isVisible());
    // The overlay starts on the whole image.
    EXPECT_EQ(overlay->crop(), QRect(0, 0, 64, 48));
    drag({64, 48}, {32, 32});  // the bottom-right corner, up and left
    EXPECT_EQ(overlay->crop(), QRect(0, 0, 32, 32));
    // A 32 x 32 rectangle from the origin already lies on the 16-pixel grid, so the snap button
    // stays hidden.
    EXPECT_FALSE(overlay->findChild<QPushButton*>("cropSnap")->isVisible());
    // The expected bytes come from the lossless JPEG crop of the untouched file, computed before
    // Enter writes it, so the check after is a byte-for-byte match.
    const QByteArray expected =
        *crop_jpeg_losslessly(read_bytes(path), Turn::None, QRect(0, 0, 32, 32), false);
    // Kept to tell the reloaded record apart from the one shown before the save.
    const RecordPtr old = w->state().current();
    QTest::keyClick(overlay, Qt::Key_Return);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(read_bytes(path), expected);
    ASSERT_TRUE(wait_until([&] { return w->state().current() && w->state().current() != old; }));
    EXPECT_EQ(w->state().current()->frames[0].size(), QSize(32, 32));
    // No temporary file may be left next to the photo after the write.
    EXPECT_TRUE(temp_files(folder("crop")).isEmpty());
}

TEST_F(EditWindow, EscCancelsAndTheSnapPutsTheCornerOnTheBlocks) {
    const QString path = copy_saving_fixture("aligned.jpg", folder("snap"));
    show(path);
    const QByteArray before = read_bytes(path);
    w->edit()->a_crop->trigger();
    CropOverlay* overlay = w->edit()->crop_overlay();
    drag({0, 0}, {20, 5});  // the top-left corner off the 16-pixel grid
    // Only the top-left corner moved: width 64 − 20 = 44 and height 48 − 5 = 43.
    EXPECT_EQ(overlay->crop(), QRect(20, 5, 44, 43));
    auto* snap = overlay->findChild<QPushButton*>("cropSnap");
    ASSERT_TRUE(snap->isVisible());
    snap->click();
    // Snapping moves the corner down onto the grid lines, 20 → 16 and 5 → 0, while the far corner
    // stays at 64, 48, giving 48 x 48.
    EXPECT_EQ(overlay->crop(), QRect(16, 0, 48, 48));
    EXPECT_FALSE(snap->isVisible());
    // A ratio keeps the centre; Esc leaves the file alone.
    overlay->set_ratio({1, 1});
    EXPECT_EQ(overlay->crop().width(), overlay->crop().height());
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(w->isFullScreen());  // Esc and Enter went to the crop, not to the window
    EXPECT_EQ(read_bytes(path), before);
}

TEST_F(EditWindow, AnimationsAndPagedDocumentsAreCroppedOnlyIntoANewFile) {
    for (const char* name : {"three_frames.gif", "three_pages.tif"}) {
        const QString path = copy(name, name);
        show(path);
        // For these multi-frame files in_place_refusal gives a non-empty reason, which hides the
        // in-place button.
        EXPECT_FALSE(w->edit()->in_place_refusal().isEmpty()) << name;
        w->edit()->a_crop->trigger();
        CropOverlay* overlay = w->edit()->crop_overlay();
        ASSERT_TRUE(overlay->isVisible());
        EXPECT_FALSE(overlay->findChild<QPushButton*>("cropInPlace")->isVisible()) << name;
        EXPECT_TRUE(overlay->findChild<QPushButton*>("cropSaveAs")->isVisible());
        const QByteArray before = read_bytes(path);
        // Applying "in place" anyway writes nothing.
        w->edit()->apply_crop(QRect(0, 0, 4, 4), true);
        EXPECT_EQ(read_bytes(path), before) << name;
        // Closing the overlay lets the next iteration open it afresh.
        QTest::keyClick(overlay, Qt::Key_Escape);
    }
}

TEST_F(EditWindow, InPlaceEditsAskAsTheTurnDoesAndKeepAChangedFile) {
    const QString path = copy_saving_fixture("aligned.jpg", folder("ask"));
    show(path);
    const QByteArray before = read_bytes(path);
    // NextBox handles the next message box; this one presses Cancelar, declining the resize.
    NextBox declined([](QMessageBox& box) { click(box, "Cancelar"); });
    w->edit()->apply_resize(QSize(32, 24), true);
    EXPECT_EQ(declined.text, "Gravar o novo tamanho em “aligned.jpg”?");
    EXPECT_EQ(read_bytes(path), before);

    w->settings()->set("confirm_overwrite", false);
    // The file is swapped for different content behind the viewer's back; the in-place crop then
    // shows a box titled Salvar and the replaced bytes stay as they are.
    QFile::remove(path);
    QFile::copy(fixture("saving/unaligned.jpg"), path);  // replaced by another program
    const QByteArray replaced = read_bytes(path);
    NextBox warned;
    w->edit()->apply_crop(QRect(0, 0, 16, 16), true);
    EXPECT_EQ(warned.title, "Salvar");
    EXPECT_EQ(read_bytes(path), replaced);
}

TEST_F(EditWindow, ResizeInPlaceWritesTheSizeAsShown) {
    w->settings()->set("confirm_overwrite", false);
    const QString path = copy_saving_fixture("orient6.jpg", folder("resize"));  // shows 48 x 64
    show(path);
    const RecordPtr old = w->state().current();
    // The size is given as displayed: orientation 6 shows the stored 64 x 48 pixels as 48 x 64, so
    // 24 x 32 halves the shown picture.
    w->edit()->apply_resize(QSize(24, 32), true);
    ASSERT_TRUE(wait_until([&] { return w->state().current() && w->state().current() != old; }));
    EXPECT_EQ(w->state().current()->frames[0].size(), QSize(24, 32));
    EXPECT_TRUE(reddish(w->state().current()->frames[0].pixel(20, 3)));
}

TEST_F(EditWindow, EditsSavedAsANewFileGoThroughTheSaveFormats) {
    const QString path = copy_saving_fixture("aligned.jpg", folder("copy"));
    show(path);
    struct Case {
        const char* name;
        const char* filter;
        QSize size;  // empty: the crop's own
        QSize expected;
        QByteArray magic;
    };
    const Case cases[] = {
        {"recorte.png", "PNG (*.png)", {}, {16, 16}, "\x89PNG"},
        {"menor.webp", "WEBP (*.webp)", {32, 24}, {32, 24}, "RIFF"},
        {"menor.jpg", "JPEG (*.jpg)", {8, 6}, {8, 6}, "\xFF\xD8"},
    };
    // The first case saves only this 16 x 16 top-left piece of the displayed image; the others
    // save the whole transformed image scaled to their size.
    const QImage crop = w->canvas()->transformed_image().copy(0, 0, 16, 16);
    for (const Case& c : cases) {
        const QString target = QDir(folder("copy")).filePath(c.name);
        const QImage image = c.size.isEmpty() ? crop : w->canvas()->transformed_image();
        ASSERT_TRUE(w->saver()->save_copy_to(image, c.size, target, c.filter)) << c.name;
        // Each magic is the file signature of its format, so the format written is checked by
        // content, not by extension.
        EXPECT_TRUE(read_bytes(target).startsWith(c.magic)) << c.name;
        const QImage written(target);
        EXPECT_EQ(written.size(), c.expected) << c.name;
        if (c.size.isEmpty()) {
            EXPECT_TRUE(reddish(written.pixel(8, 8)));
        }
    }
}

TEST_F(EditWindow, TheHistogramIsCountedOnAWorkerAndRemembered) {
    const QString path = copy_saving_fixture("aligned.jpg", folder("hist"));
    show(path);
    HistogramOverlay* overlay = w->edit()->histogram_overlay();
    EXPECT_FALSE(overlay->isVisible());
    w->edit()->a_histogram->trigger();
    EXPECT_TRUE(overlay->isVisible());
    // The overlay's visibility is stored in the show_histogram setting on each toggle.
    EXPECT_TRUE(w->settings()->q.value("show_histogram").toBool());
    // The counting runs on a worker, so the test waits until the histogram covers all 64 × 48
    // pixels of the fixture.
    ASSERT_TRUE(wait_until([&] { return overlay->histogram().pixels == 64u * 48u; }));
    // Mostly blue: the blue channel's counts sit high, red's low.
    const Histogram& h = overlay->histogram();
    std::uint64_t high_blue = 0;
    // Sums the blue counts of the upper half of the 0–255 range.
    for (int i = 128; i < 256; ++i) high_blue += h.blue[std::size_t(i)];
    EXPECT_GT(high_blue, h.pixels / 2);
    w->edit()->a_histogram->trigger();
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(w->settings()->q.value("show_histogram").toBool());
}

TEST(ResizeDialogTest, LinkedSidesPresetsAndTheEnlargingRule) {
    ResizeDialog dialog(QSize(6000, 4000), 8'000'000, true);
    // Linked sides keep 6000:4000, so width 3000 gives height 2000 and 50 percent.
    dialog.width_box()->setValue(3000);
    EXPECT_EQ(dialog.height_box()->value(), 2000);
    EXPECT_DOUBLE_EQ(dialog.percent_box()->value(), 50.0);
    EXPECT_EQ(dialog.result_size(), QSize(3000, 2000));
    EXPECT_TRUE(dialog.result_label()->text().contains("3000 × 2000"))
        << dialog.result_label()->text().toStdString();
    EXPECT_TRUE(dialog.result_label()->text().contains("MB"));
    // The short side follows as 4000 × 1920 / 6000 = 1280.
    dialog.choose_preset(1);  // 1920 on the long side
    EXPECT_EQ(dialog.result_size(), QSize(1920, 1280));
    dialog.link_box()->setChecked(false);
    // Unlinked, the height changes alone.
    dialog.height_box()->setValue(500);
    EXPECT_EQ(dialog.result_size(), QSize(1920, 500));

    ResizeDialog small(QSize(1200, 800), 300'000, false);
    // For 1200 x 800 the preset's long side would grow the image, so the size stays while
    // enlarging is off.
    small.choose_preset(2);  // 2048 would enlarge
    EXPECT_EQ(small.result_size(), QSize(1200, 800));
    small.enlarge_box()->setChecked(true);
    // With enlarging allowed the long side becomes 2048 and the short one 800 × 2048 / 1200 ≈
    // 1365.3, giving 1365.
    EXPECT_EQ(small.result_size(), QSize(2048, 1365));
    for (QPushButton* b : small.findChildren<QPushButton*>())
        EXPECT_NE(b->text(), "Salvar no arquivo");  // in place not offered
}

}  // namespace
