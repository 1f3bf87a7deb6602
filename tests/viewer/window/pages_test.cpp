#include <QAction>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "viewer/browsing/page_player.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/loading/image_loader.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"
#include "window_fixture.h"

using orvane::testing::wait_until;
using orvane::testing::WindowTest;

namespace {

using PagesTest = WindowTest;

TEST_F(PagesTest, AThreePageTiffIsPagedWithoutWrapping) {
    const QString tif = copy("three_pages.tif", "doc.tif");
    w->show();
    w->open_path(tif);
    ASSERT_TRUE(shows(tif));
    ASSERT_TRUE(w->state().current()->ok()) << w->state().current()->error.toStdString();
    ASSERT_EQ(w->state().current()->page_count, 3);
    EXPECT_TRUE(w->topbar()->page_box->isVisibleTo(w.get()));
    EXPECT_EQ(w->topbar()->lbl_page->text(), "1 / 3");
    w->actions()->a_page_prev->trigger();  // already on page 1
    EXPECT_EQ(w->state().page_index(), 0);
    w->canvas()->rotate(90);
    w->actions()->a_page_next->trigger();
    EXPECT_EQ(w->topbar()->lbl_page->text(), "2 / 3");
    ASSERT_TRUE(wait_until([&] { return w->canvas()->image().size() == QSize(90, 120); }));
    EXPECT_EQ(w->canvas()->rotation(), 90);  // the transform stays across pages
    w->actions()->a_page_next->trigger();
    ASSERT_TRUE(wait_until([&] { return w->state().current()->pages.size() == 3; }));
    EXPECT_EQ(w->state().page_index(), 2);
    EXPECT_EQ(w->topbar()->lbl_page->text(), "3 / 3");
    w->actions()->a_page_next->trigger();
    EXPECT_EQ(w->state().page_index(), 2);
    // Pages already rendered show at once.
    w->actions()->a_page_prev->trigger();
    EXPECT_EQ(w->canvas()->image().size(), QSize(90, 120));
}

TEST_F(PagesTest, PagesKeptAreTheFirstAndTheTwelveRenderedLast) {
    const QString tif = copy("three_pages.tif", "doc.tif");
    w->open_path(tif);
    ASSERT_TRUE(shows(tif));
    ASSERT_TRUE(w->state().current()->ok());
    const QImage page(4, 4, QImage::Format_RGB32);
    for (int i = 1; i <= 20; ++i) w->player()->on_page(tif, i, page);
    std::vector<int> kept;
    for (const auto& [n, img] : w->state().current()->pages) kept.push_back(n);
    EXPECT_EQ(kept, (std::vector<int>{0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    // A page that cannot be rendered keeps the one on screen and says so.
    const QImage before = w->canvas()->image();
    w->player()->on_page(tif, 0 + 4, QImage());
    EXPECT_EQ(w->toast()->text(), "Não deu para abrir a página 5");
    EXPECT_EQ(w->canvas()->image(), before);
    // A page of another file is dropped.
    w->player()->on_page(tif + "x", 30, page);
    EXPECT_EQ(w->state().current()->pages.size(), 13u);
}

TEST_F(PagesTest, AGifLoopsStepsByFrameAndPausesWithSpace) {
    const QString gif = copy("three_frames.gif", "anim.gif");
    w->show();
    w->activateWindow();
    w->open_path(gif);
    ASSERT_TRUE(shows(gif));
    ASSERT_TRUE(w->state().current()->animated);
    ASSERT_EQ(w->state().current()->frames.size(), 3);
    EXPECT_TRUE(w->state().anim_playing());
    w->actions()->a_rot_r->trigger();
    EXPECT_FALSE(w->actions()->a_save->isEnabled());  // never for an animation
    EXPECT_TRUE(w->topbar()->btn_anim->isVisibleTo(w.get()));
    // Three frames of 100 ms: a cycle every 300 ms.
    ASSERT_TRUE(wait_until([&] { return w->state().anim_cycles() >= 2; }, 3000));
    w->player()->frame_step(+1);
    EXPECT_FALSE(w->state().anim_playing());
    const int at = w->state().anim_index();
    w->actions()->a_frame_next->trigger();
    EXPECT_EQ(w->state().anim_index(), (at + 1) % 3);
    EXPECT_EQ(w->toast()->text(), QString("Quadro %1 / 3").arg((at + 1) % 3 + 1));
    const int cycles = w->state().anim_cycles();
    w->actions()->a_frame_prev->trigger();
    w->actions()->a_frame_prev->trigger();
    EXPECT_EQ(w->state().anim_index(), (at + 2) % 3);  // wraps backwards
    EXPECT_EQ(w->state().anim_cycles(), cycles);       // stepping does not count cycles
    QTest::qWait(250);
    EXPECT_EQ(w->state().anim_index(), (at + 2) % 3);  // paused
    w->actions()->a_space->trigger();                  // resumes
    EXPECT_TRUE(w->state().anim_playing());
    ASSERT_TRUE(wait_until([&] { return w->state().anim_index() != (at + 2) % 3; }, 1000));
    w->actions()->a_space->trigger();  // pauses
    EXPECT_FALSE(w->state().anim_playing());
    const int frame = w->state().anim_index();
    QTest::qWait(250);
    EXPECT_EQ(w->state().anim_index(), frame);
}

TEST_F(PagesTest, EveryFrameOfAnAnimationWithAnOrientationIsShownUnturned) {
    // 48 x 24 frames (red, green, blue), each with a black mark at its top left, tagged with
    // orientation 6. The frames of an animation are not turned: whatever reaches the canvas (the
    // quick first picture, the first frame, every later one) keeps that geometry.
    const QString webp = copy("turned_animation.webp", "turned.webp");
    struct Shown {
        QSize size;
        QColor mark, body;
    };
    QList<Shown> shown;
    QObject::connect(w->canvas(), &orvane::viewer::ImageCanvas::zoomChanged, w.get(), [&] {
        const QImage& img = w->canvas()->image();
        if (img.isNull()) return;
        // Sampled where the mark and the body would lie if the picture were unturned.
        shown.append({img.size(), img.pixelColor(2, 2), img.pixelColor(img.width() - 3, 12)});
    });
    w->loader()->set_quick_first_paint(true);  // as at launch: a quick picture first
    w->show();
    w->open_path(webp);
    ASSERT_TRUE(shows(webp));
    ASSERT_TRUE(w->state().current()->animated) << w->state().current()->error.toStdString();
    ASSERT_EQ(w->state().current()->frames.size(), 3);
    ASSERT_TRUE(wait_until(
        [&] { return w->state().anim_cycles() >= 1 && w->state().anim_index() >= 1; }, 5000));
    ASSERT_GE(shown.size(), 4);  // the first frame, the two others, the first again
    QSet<QRgb> bodies;
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].size, QSize(48, 24)) << "picture " << i;
        EXPECT_EQ(shown[i].mark, QColor(0, 0, 0)) << "picture " << i;
        bodies.insert(shown[i].body.rgb());
    }
    EXPECT_EQ(bodies, (QSet<QRgb>{qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220)}));
    EXPECT_EQ(shown.first().body, QColor(220, 30, 30));  // the first frame is shown first
    EXPECT_EQ(w->state().current()->width, 48);
    EXPECT_EQ(w->state().current()->height, 24);
}

TEST_F(PagesTest, SpaceOnAStillImageGoesToTheNext) {
    const QString a = copy("red.png", "a.png");
    const QString b = copy("blue.jpg", "b.jpg");
    w->open_path(a);
    ASSERT_TRUE(shows(a));
    w->actions()->a_space->trigger();
    EXPECT_EQ(w->state().index(), 1);
    ASSERT_TRUE(shows(b));
}

TEST_F(PagesTest, ViewCommandsNeedAnImageAndResetWithTheNextFile) {
    w->player()->rotate(90);  // nothing shown: nothing happens
    EXPECT_EQ(w->canvas()->rotation(), 0);
    const QString a = copy("red.png", "a.png");
    const QString b = copy("blue.jpg", "b.jpg");
    w->open_path(a);
    ASSERT_TRUE(shows(a));
    EXPECT_FALSE(w->actions()->a_save->isEnabled());
    w->actions()->a_rot_r->trigger();
    EXPECT_TRUE(w->actions()->a_save->isEnabled());  // a PNG takes the rotation back
    w->actions()->a_rot_l->trigger();
    EXPECT_FALSE(w->actions()->a_save->isEnabled());
    w->actions()->a_rot_r->trigger();
    w->actions()->a_flip_h->trigger();
    EXPECT_EQ(w->canvas()->rotation(), 90);
    EXPECT_TRUE(w->canvas()->flips().first);
    w->actions()->a_rot_l->trigger();
    w->actions()->a_rot_l->trigger();
    EXPECT_EQ(w->canvas()->rotation(), 270);
    w->step(+1);
    ASSERT_TRUE(shows(b));
    EXPECT_EQ(w->canvas()->rotation(), 0);
    EXPECT_FALSE(w->canvas()->has_transform());
    w->player()->zoom_to(4.0);
    EXPECT_DOUBLE_EQ(w->canvas()->zoom(), 4.0);
    EXPECT_EQ(w->topbar()->zoom_btn->text(), "400%");
}

}  // namespace
