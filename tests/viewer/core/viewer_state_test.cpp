/*
 * Exercises ViewerState's notifications with QSignalSpy. Every setter emits its own signal once
 * for a new value and stays silent for a repeat. Editing the file list through set_file and
 * remove_file emits filesChanged. current_path follows the index only inside the list, and
 * image_present depends on the current record holding decoded frames. Each case builds a fresh
 * state, so a spy counts only that case's signals.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "viewer/state/viewer_state.h"

namespace orvane::viewer {
namespace {

// Each setter tells its own signal once for a change and stays silent when the value is the
// one already held.
TEST(ViewerState, EachChangeIsSignalledOnceAndARepeatNotAtAll) {
    const auto record = std::make_shared<ViewerRecord>();
    struct Case {
        const char* name;
        const char* signal;
        // Each change runs twice on the same state, so it must set a fixed value, not step one.
        std::function<void(ViewerState&)> change;
    };
    const Case cases[] = {
        {"files", SIGNAL(filesChanged()), [](ViewerState& s) { s.set_files({"/a.png"}); }},
        {"index", SIGNAL(indexChanged(int)), [](ViewerState& s) { s.set_index(2); }},
        {"current", SIGNAL(currentChanged()), [&](ViewerState& s) { s.set_current(record); }},
        {"page", SIGNAL(pageChanged(int)), [](ViewerState& s) { s.set_page_index(3); }},
        {"frame", SIGNAL(frameChanged(int)), [](ViewerState& s) { s.set_anim_index(4); }},
        {"playing", SIGNAL(playingChanged(bool)), [](ViewerState& s) { s.set_anim_playing(true); }},
        {"folder", SIGNAL(folderChanged(QString)), [](ViewerState& s) { s.set_folder("/f"); }},
    };
    for (const Case& c : cases) {
        ViewerState state;
        // The spy is attached by the old-style signature string; isValid rejects a signature the
        // class does not declare.
        QSignalSpy spy(&state, c.signal);
        ASSERT_TRUE(spy.isValid()) << c.name;
        c.change(state);
        EXPECT_EQ(spy.count(), 1) << c.name;
        c.change(state);
        EXPECT_EQ(spy.count(), 1) << c.name << ": the same value again";
    }
}

TEST(ViewerState, RenameAndDeletionEditTheListAndSignalIt) {
    ViewerState state;
    state.set_files({"/a.png", "/b.png", "/c.png"});
    state.set_index(1);
    QSignalSpy spy(&state, &ViewerState::filesChanged);

    state.set_file(1, "/b2.png");
    EXPECT_EQ(state.current_path(), "/b2.png");
    // Renaming to the path already held emits nothing; the count stays at the one from the first
    // rename.
    state.set_file(1, "/b2.png");
    EXPECT_EQ(spy.count(), 1);

    // Removing the first entry shifts the rest down and emits a second time.
    state.remove_file(0);
    EXPECT_EQ(state.files(), QStringList({"/b2.png", "/c.png"}));
    EXPECT_EQ(spy.count(), 2);
}

TEST(ViewerState, CurrentPathIsEmptyOutsideTheList) {
    ViewerState state;
    EXPECT_TRUE(state.current_path().isEmpty());
    state.set_files({"/a.png"});
    for (const int index : {-1, 1}) {
        // One below and one past the only entry both give an empty path, not a clamped one.
        state.set_index(index);
        EXPECT_TRUE(state.current_path().isEmpty()) << index;
    }
    state.set_index(0);
    EXPECT_EQ(state.current_path(), "/a.png");
}

TEST(ViewerState, AnImageIsPresentOnlyWhenTheRecordDecoded) {
    ViewerState state;
    EXPECT_FALSE(state.image_present());
    auto failed = std::make_shared<ViewerRecord>();
    // A record carrying only an error and no frames is not an image.
    failed->error = QStringLiteral("truncated");
    state.set_current(failed);
    EXPECT_FALSE(state.image_present());
    auto decoded = std::make_shared<ViewerRecord>();
    // A single decoded frame is enough for image_present.
    decoded->frames.append(QImage(2, 2, QImage::Format_RGB32));
    state.set_current(decoded);
    EXPECT_TRUE(state.image_present());
}

}  // namespace
}  // namespace orvane::viewer
