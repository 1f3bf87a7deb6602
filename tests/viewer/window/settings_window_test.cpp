/*
 * Tests that accepting the settings dialog opened from the window applies its values. Turning
 * full-RAW decoding on drops the cached RAW records and requests the current RAW file again. An
 * unchanged option, or a cancelled dialog, leaves the cache untouched. Saved values reach the
 * canvas flags and the slideshow timer. run_dialog works the modal dialog through a zero-delay
 * timer.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTimer>

#include "dialogs/settings_dialog.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/decode_cache.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/presentation.h"
#include "window_fixture.h"

using orvane::dialogs::SettingsDialog;
using orvane::testing::WindowTest;
using orvane::viewer::RecordPtr;
using orvane::viewer::ViewerRecord;

namespace {

// A record with one 8 x 8 frame, enough to sit in the decode cache.
RecordPtr fake(const QString& path) {
    auto r = std::make_shared<ViewerRecord>();
    r->path = path;
    r->frames.append(QImage(8, 8, QImage::Format_RGB32));
    return r;
}

class SettingsWindowTest : public WindowTest {
  protected:
    // Runs the settings dialog of the window, changing it with edit and then pressing `save`.
    void run_dialog(const std::function<void(SettingsDialog&)>& edit, bool save = true) {
        // open_settings blocks in the dialog's modal loop, so this zero-delay callback runs inside
        // that loop, edits the active dialog and closes it. Capturing edit and save by reference
        // relies on open_settings not returning before then.
        QTimer::singleShot(0, w.get(), [&] {
            auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            edit(*dialog);
            save ? dialog->accept() : dialog->reject();
        });
        w->open_settings();
    }
};

TEST_F(SettingsWindowTest, TurningRawFullOnDropsRawRecordsAndDecodesTheCurrentRawAgain) {
    const QStringList paths{"/shots/a.nef", "/shots/b.jpg", "/shots/c.CR2", "/shots/d.png"};
    w->state().set_files(paths);
    w->state().set_index(0);
    auto& cache = w->loader()->cache;
    for (const QString& p : paths) cache.put(p, fake(p), QString());
    // The request id from before the dialog shows whether a new decode was asked for afterwards.
    const quint64 before = w->loader()->last_request_id();
    run_dialog([](SettingsDialog& d) { d.raw_full->setChecked(true); });
    EXPECT_TRUE(w->settings()->get_bool("raw_full"));
    // Both RAW paths, .nef and upper-case .CR2, are dropped; the JPEG and the PNG stay cached.
    EXPECT_EQ(cache.paths(), (QStringList{"/shots/b.jpg", "/shots/d.png"}));
    // The current RAW file is asked again, under the new rule.
    EXPECT_GT(w->loader()->last_request_id(), before);
    EXPECT_TRUE(w->loader()->load_ids.contains("/shots/a.nef"));
}

TEST_F(SettingsWindowTest, UnchangedRawFullOrCancelKeepsTheCache) {
    w->state().set_files({"/shots/a.nef"});
    w->state().set_index(0);
    w->loader()->cache.put("/shots/a.nef", fake("/shots/a.nef"), QString());
    // Changing only wrap leaves raw_full as it was, so the cached RAW record must survive.
    run_dialog([](SettingsDialog& d) { d.wrap->setChecked(false); });
    EXPECT_FALSE(w->settings()->get_bool("wrap"));
    // Passing false rejects the dialog, so the checked box is never saved.
    run_dialog([](SettingsDialog& d) { d.raw_full->setChecked(true); }, false);
    EXPECT_FALSE(w->settings()->get_bool("raw_full"));
    EXPECT_EQ(w->loader()->cache.count(), 1);
}

TEST_F(SettingsWindowTest, SavedSettingsReachTheCanvasActionsAndSlideshow) {
    run_dialog([](SettingsDialog& d) {
        d.wheel->setCurrentIndex(1);
        d.background->setCurrentIndex(2);
        d.upscale->setChecked(true);
        d.checker->setChecked(false);
        // The slide time is in seconds: 12 becomes a 12000 ms slide timer.
        d.slide_time->setValue(12);
    });
    EXPECT_FALSE(w->canvas()->wheel_zooms);
    EXPECT_EQ(w->canvas()->background, "cinza");
    EXPECT_TRUE(w->canvas()->upscale_small);
    EXPECT_FALSE(w->canvas()->checker_alpha);
    EXPECT_EQ(w->presentation()->slide_timer().interval(), 12000);
}

}  // namespace
