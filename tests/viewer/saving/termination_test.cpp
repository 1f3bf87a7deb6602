// The end of the program asked for by SIGTERM or SIGINT waits for the interface thread: a save in
// place under way is finished before the window closes, and no temporary file stays behind.
#include <gtest/gtest.h>

#include <csignal>

#include <QImage>

#include "base/termination_signals.h"
#include "saving_support.h"
#include "settings/settings.h"
#include "support/wait_until.h"
#include "viewer/saving/image_saver.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using namespace orvane::testing;

namespace {

class Termination : public WindowTest {};

TEST_F(Termination, ASignalDuringASaveClosesTheWindowOnlyOnceTheSaveIsDone) {
    w->settings()->set("confirm_overwrite", false);
    const QString place = folder("sinal");
    const QString path = copy_saving_fixture("orient6.jpg", place);
    w->open_path(path);
    ASSERT_TRUE(shows(path));
    w->show();
    w->actions()->a_rot_r->trigger();
    ASSERT_TRUE(w->actions()->a_save->isEnabled());

    orvane::app::TerminationSignals termination;
    ASSERT_TRUE(termination.installed());
    QList<int> received;
    QObject::connect(&termination, &orvane::app::TerminationSignals::requested, w.get(),
                     [&](int number) {
                         received << number;
                         w->close();
                     });
    // Arrives while the interface thread is busy: as if during the encode of the save below.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    w->save_in_place();
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(wait_until([&] { return !w->isVisible(); }));

    EXPECT_EQ(received, QList<int>{SIGTERM});
    EXPECT_EQ(QImage(path).size(), QSize(64, 48));
    EXPECT_TRUE(temp_files(place).isEmpty()) << temp_files(place).join(' ').toStdString();
}

}  // namespace
