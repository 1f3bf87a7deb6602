/*
 * Exercises the main viewer window built by the WindowTest fixture: its first-start geometry and
 * icon, the action table, the exclusive sort and background groups tied to settings, the named
 * widget tree, the menus built by fill_menu with and without an image, recent-file filtering,
 * toasts, drops and closing during decodes. Each test gets a fresh fixture with its own settings
 * file and scratch folder, so settings written by one test never reach another. Tests that depend
 * on painting or timers show the window first and then poll with wait_until or wait with qWait.
 * Two local helpers flatten a menu into comparable strings and find a submenu by its title.
 */
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "settings/settings.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/panels/info_panel.h"
#include "viewer/panels/thumb_strip.h"
#include "viewer/window/empty_state.h"
#include "viewer/window/toast.h"
#include "viewer/window/top_bar.h"
#include "viewer/window/viewer_actions.h"
#include "viewer/window/viewer_menus.h"
#include "viewer/window/window_size.h"
#include "window_fixture.h"

using orvane::testing::wait_until;
using orvane::testing::WindowTest;
using orvane::viewer::MainWindow;
using orvane::viewer::Settings;
using orvane::viewer::TopBar;

namespace {

// Visible entries of a menu: action texts, "-" for separators, "[Sub]" for submenus.
QStringList entries(QMenu* menu) {
    QStringList out;
    // Actions are walked in menu order, so the whole list can be compared against an expected
    // layout, separators and submenus included.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out.append("-");
        else if (a->menu())
            out.append("[" + a->text() + "]");
        else
            out.append(a->text());
    }
    return out;
}

// Returns the first submenu whose action text matches title exactly, or nullptr; callers either
// assert the result or dereference it directly.
QMenu* submenu(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
}

using StructureTest = WindowTest;

TEST_F(StructureTest, FirstStartGeometryAndMinimum) {
    // 1280 x 820 where the screen has room for it (the test screen may be smaller).
    EXPECT_EQ(w->size(), QSize(1280, 820).boundedTo(w->screen()->availableGeometry().size()));
    EXPECT_EQ(w->minimumSize(), QSize(560, 400));
    EXPECT_EQ(w->windowTitle(), "Orvane Photos");
    EXPECT_TRUE(w->acceptDrops());
}

// The spy is attached before the window is shown, so every emission of firstFrameShown is counted.
TEST_F(StructureTest, WindowIconFollowsTheFirstFrameOnce) {
    QSignalSpy first_frame(w.get(), &MainWindow::firstFrameShown);
    // Built but never painted: nothing of the deferred start has run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->first_frame_shown());
    EXPECT_TRUE(w->windowIcon().isNull());

    w->show();
    // Polls for up to five seconds for the first paint.
    ASSERT_TRUE(wait_until([&] { return w->first_frame_shown(); }, 5000));
    EXPECT_FALSE(w->windowIcon().isNull());
    // Asking for a 32 by 32 pixmap checks that the icon can actually be rendered, not only that it
    // is set.
    EXPECT_FALSE(w->windowIcon().pixmap(32, 32).isNull());
    // Later frames start nothing again.
    w->canvas()->repaint();
    w->resize(w->width() - 40, w->height());
    QTest::qWait(50);
    // The repaint and the resize both produce frames after the first; a count of one means the
    // signal fires only once per window.
    EXPECT_EQ(first_frame.count(), 1);
}

TEST(FirstWindowSize, FitsInTheScreensFreeArea) {
    struct Case {
        QSize available, expected;
    };
    for (const Case& c :
         {Case{{1600, 1000}, {1280, 820}},  // room enough: unchanged
          Case{{1280, 820}, {1280, 820}},
          Case{{800, 500}, {800, 500}},    // 1600 x 1000 at a scale of two
          Case{{1920, 700}, {1280, 700}},  // only the axis that does not fit
          Case{{1024, 1400}, {1024, 820}}, Case{{}, {1280, 820}}}) {  // no screen known
        // boundedTo works per axis: 1920 x 700 free gives min(1280, 1920) = 1280 wide and min(820,
        // 700) = 700 high, while an empty size keeps 1280 x 820. The width is streamed so that a
        // failing case can be told apart.
        EXPECT_EQ(orvane::viewer::initial_window_size(c.available), c.expected)
            << c.available.width();
    }
}

// Closing writes the size into the ini file. Resetting destroys the fixture window before a second
// window is built over the same file, so the second one reads what the first stored.
TEST_F(StructureTest, GeometryIsStoredOnCloseAndRestored) {
    w->show();
    w->resize(900, 600);
    QTest::qWait(20);
    w->close();
    const QString ini = config.filePath("configuracoes.ini");
    w.reset();
    MainWindow again(std::make_unique<Settings>(ini));
    EXPECT_EQ(again.size(), QSize(900, 600));
    again.close();
}

TEST_F(StructureTest, ActionTableTextsShortcutsIconsAndContext) {
    const auto& all = w->actions()->all();
    // 46 is the full size of the action table; adding or removing an action means updating this
    // count.
    EXPECT_EQ(all.size(), 46u);
    for (QAction* a : all) {
        // Each action is also added to the window itself and uses window shortcut context, so its
        // keys fire while any child of the active window has focus.
        EXPECT_TRUE(w->QWidget::actions().contains(a)) << a->text().toStdString();
        EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
    }
    struct Row {
        QAction* action;
        const char* text;
        QStringList keys;
        bool icon;
    };
    auto& a = *w->actions();
    // Shortcut lists are compared in order, so the first key, which tooltips show, is fixed as
    // well. A false icon flag requires the action to have no icon.
    const Row rows[] = {
        {a.a_prev, "Foto anterior", {"Left", "PgUp", "Backspace"}, true},
        {a.a_zoom_in, "Aumentar zoom", {"+", "=", "Ctrl++", "Ctrl+="}, true},
        {a.a_fit, "Ajustar à janela", {"0", "*", "Ctrl+0"}, true},
        {a.a_fill, "Preencher a janela", {"Shift+0"}, false},
        {a.a_rot_l, "Girar para a esquerda", {"Shift+R", "L", "Ctrl+L"}, true},
        {a.a_full, "Tela cheia", {"F11", "F", "Return"}, true},
        {a.a_page_next, "Próxima página", {"Ctrl+PgDown", "Ctrl+Right"}, true},
        {a.a_frame_next, "Próximo quadro", {"."}, false},
        {a.a_copy_path, "Copiar caminho do arquivo", {}, true},
        {a.a_similar, "Fotos parecidas", {}, true},
        {a.a_settings, "Configurações…", {"Ctrl+,"}, true},
        {a.a_quit, "Sair", {"Ctrl+Q", "Ctrl+W"}, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.action->text(), QString::fromUtf8(r.text));
        QStringList got;
        for (const QKeySequence& k : r.action->shortcuts())
            got.append(k.toString(QKeySequence::PortableText));
        EXPECT_EQ(got, r.keys) << r.text;
        EXPECT_EQ(!r.action->icon().isNull(), r.icon) << r.text;
    }
    EXPECT_TRUE(a.a_info->isCheckable());
    EXPECT_TRUE(a.a_thumbs->isCheckable());
    EXPECT_FALSE(a.a_next->isCheckable());
}

TEST_F(StructureTest, GroupsAreExclusiveAndFollowTheSettings) {
    auto& a = *w->actions();
    // .second of each pair is the action; the group sizes of four and five are fixed here.
    ASSERT_EQ(a.sort_actions.size(), 4u);
    ASSERT_EQ(a.bg_actions.size(), 5u);
    EXPECT_EQ(a.sort_actions[1].second->text(), "Data de modificação");
    EXPECT_TRUE(a.sort_action("nome")->isChecked());
    EXPECT_TRUE(a.bg_action("escuro")->isChecked());
    // Triggering one background unchecks the previous one, updates the canvas and stores the key
    // in the settings.
    a.bg_action("branco")->trigger();
    EXPECT_FALSE(a.bg_action("escuro")->isChecked());
    EXPECT_EQ(w->canvas()->background, "branco");
    EXPECT_EQ(w->settings()->get_string("background"), "branco");
    // Each cycle steps to the next background, here from branco to xadrez and then back to escuro,
    // and announces the result in a toast.
    a.a_bg_cycle->trigger();
    EXPECT_EQ(w->canvas()->background, "xadrez");
    a.a_bg_cycle->trigger();
    EXPECT_EQ(w->canvas()->background, "escuro");  // wraps
    EXPECT_EQ(w->toast()->text(), "Fundo: Escuro");
    // Unknown stored keys fall back.
    w->settings()->set("background", "roxo");
    w->settings()->set("sort_key", "cor");
    // apply_settings rereads the stored keys; the checks below expect the unknown values to land
    // on escuro and nome.
    w->apply_settings();
    EXPECT_EQ(w->canvas()->background, "escuro");
    EXPECT_TRUE(a.sort_action("nome")->isChecked());
}

TEST_F(StructureTest, PanelTogglesAreStoredButNotWrittenBackAtStart) {
    w->settings()->set("show_info", true);
    w->settings()->set("show_thumbs", false);
    // Stored panel flags set the checked state through apply_settings. A later trigger by the user
    // toggles a_info off, and that toggle is written as false.
    w->apply_settings();
    EXPECT_TRUE(w->actions()->a_info->isChecked());
    EXPECT_FALSE(w->actions()->a_thumbs->isChecked());
    w->actions()->a_info->trigger();
    EXPECT_FALSE(w->settings()->get_bool("show_info"));
}

TEST_F(StructureTest, WidgetTreeNamesAndSizes) {
    EXPECT_EQ(w->centralWidget()->objectName(), "central");
    EXPECT_EQ(w->topbar()->objectName(), "topbar");
    EXPECT_EQ(w->topbar()->lbl_name->objectName(), "fileName");
    EXPECT_EQ(w->topbar()->lbl_count->objectName(), "counter");
    // Object names need not be unique: the page and count labels both use counter.
    EXPECT_EQ(w->topbar()->lbl_page->objectName(), "counter");
    EXPECT_EQ(w->topbar()->zoom_btn->objectName(), "zoomLabel");
    EXPECT_EQ(w->topbar()->zoom_btn->text(), "100%");
    EXPECT_EQ(w->topbar()->update_btn->objectName(), "primary");
    EXPECT_EQ(w->info_panel()->objectName(), "infoPanel");
    // Both the panel and the widget it returns from widget() carry infoPanel.
    EXPECT_EQ(w->info_panel()->widget()->objectName(), "infoPanel");
    EXPECT_EQ(w->info_panel()->width(), 310);
    EXPECT_EQ(w->strip()->objectName(), "thumbStrip");
    EXPECT_EQ(w->strip()->gridSize(), QSize(108, 84));
    EXPECT_EQ(w->strip()->iconSize(), QSize(96, 72));
    EXPECT_EQ(w->strip()->height(), 102);
    EXPECT_EQ(w->toast()->objectName(), "toast");
    // The toast and the empty state are children of the canvas, so their geometry is measured in
    // canvas coordinates, as the toast test checks.
    EXPECT_EQ(w->toast()->parentWidget(), w->canvas());
    EXPECT_EQ(w->empty()->parentWidget(), w->canvas());
    // The placeholder's device-independent size matches the strip's 96 x 72 icon size.
    EXPECT_EQ(w->strip()->placeholder().deviceIndependentSize(), QSizeF(96, 72));
    const QImage ph = w->strip()->placeholder().toImage();
    EXPECT_EQ(qAlpha(ph.pixel(0, 0)), 0);
    // A transparent corner with the fill colour at (48, 36), the middle of 96 x 72, shows that the
    // placeholder is a shape drawn inside a clear image.
    EXPECT_EQ(QColor(ph.pixel(48, 36)), QColor("#12233a"));
}

TEST_F(StructureTest, ToolButtonTooltipsCarryTheFirstShortcut) {
    // The tooltip is the text, two spaces and the first shortcut in parentheses; an action without
    // shortcuts gets its text alone.
    EXPECT_EQ(TopBar::tooltip_of(w->actions()->a_prev), "Foto anterior  (Left)");
    EXPECT_EQ(TopBar::tooltip_of(w->actions()->a_copy_path), "Copiar caminho do arquivo");
    QToolButton* prev = nullptr;
    for (QToolButton* b : w->topbar()->findChildren<QToolButton*>())
        if (b->defaultAction() == w->actions()->a_prev) prev = b;
    ASSERT_NE(prev, nullptr);
    EXPECT_EQ(prev->toolTip(), "Foto anterior  (Left)");
    EXPECT_EQ(prev->iconSize(), QSize(20, 20));
    // NoFocus keeps a click on the button from taking keyboard focus.
    EXPECT_EQ(prev->focusPolicy(), Qt::NoFocus);
}

TEST_F(StructureTest, MenusWithoutAnImage) {
    QMenu full;
    // The true flag gives the full form, with the recent submenu and the trailing entries up to
    // Sair; false gives the shorter context form below.
    w->menus()->fill_menu(&full, true);
    EXPECT_EQ(
        entries(&full),
        (QStringList{"Abrir imagem…", "Abrir pasta…", "Biblioteca de imagens",
                     "Verificar atualizações", "[Abertas recentemente]", "-", "[Ordenar por]",
                     "[Fundo]", "Apresentação de slides", "Tela cheia", "-", "Configurações…",
                     "Definir como visualizador padrão…", "Sobre o Orvane Photos", "-", "Sair"}));
    // With no recent files stored, the submenu is present but disabled.
    EXPECT_FALSE(submenu(&full, "Abertas recentemente")->isEnabled());
    EXPECT_EQ(entries(submenu(&full, "Ordenar por")),
              (QStringList{"Nome", "Data de modificação", "Tamanho", "Tipo de arquivo", "-",
                           "Ordem decrescente"}));
    QMenu context;
    w->menus()->fill_menu(&context, false);
    EXPECT_EQ(entries(&context),
              (QStringList{"Abrir imagem…", "Abrir pasta…", "Biblioteca de imagens",
                           "Verificar atualizações", "-", "[Ordenar por]", "[Fundo]",
                           "Apresentação de slides", "Tela cheia", "-", "Configurações…"}));
    // Filling again replaces everything.
    w->menus()->fill_menu(&context, false);
    // Still 11 entries, the same as the first fill, so a refill clears the menu rather than
    // appending to it.
    EXPECT_EQ(entries(&context).size(), 11);
}

TEST_F(StructureTest, MenusWithAnImageAndWithAFailedFile) {
    const QString red = copy("red.png", "red.png");
    const QString txt = copy("notes.txt", "notes.txt");
    w->open_path(red);
    ASSERT_TRUE(shows(red));
    // shows only waits for a record; this also requires it to have decoded, and prints the error
    // otherwise.
    ASSERT_TRUE(w->state().current()->ok()) << w->state().current()->error.toStdString();
    QMenu menu;
    w->menus()->fill_menu(&menu, false);
    // With a decoded image, the image and file entries are inserted between the first four items
    // and the view group.
    EXPECT_EQ(entries(&menu), (QStringList{"Abrir imagem…",
                                           "Abrir pasta…",
                                           "Biblioteca de imagens",
                                           "Verificar atualizações",
                                           "-",
                                           "[Copiar]",
                                           "[Girar e espelhar]",
                                           "Recortar",
                                           "Redimensionar…",
                                           "Histograma",
                                           "[Classificação]",
                                           "Palavras-chave…",
                                           "-",
                                           "Salvar como / converter…",
                                           "Imprimir…",
                                           "-",
                                           "Renomear…",
                                           "Mostrar na pasta",
                                           "Fotos parecidas",
                                           "Abrir com outro programa…",
                                           "Usar como papel de parede",
                                           "Mandar para a lixeira",
                                           "-",
                                           "[Ordenar por]",
                                           "[Fundo]",
                                           "Apresentação de slides",
                                           "Tela cheia",
                                           "-",
                                           "Configurações…"}));
    EXPECT_EQ(entries(submenu(&menu, "Girar e espelhar")),
              (QStringList{"Girar para a esquerda", "Girar para a direita",
                           "Espelhar na horizontal", "Espelhar na vertical"}));
    EXPECT_EQ(entries(submenu(&menu, "Classificação")),
              (QStringList{"Rejeitar", "Sem classificação", "1 estrela", "2 estrelas", "3 estrelas",
                           "4 estrelas", "5 estrelas"}));
    w->open_path(txt);
    ASSERT_TRUE(shows(txt));
    w->menus()->fill_menu(&menu, false);
    // For the text file the record fails to decode. mid(4, 4) takes entries 4 to 7 and shows that
    // only two file actions remain between the separators.
    EXPECT_EQ(entries(&menu).mid(4, 4),
              (QStringList{"-", "Mostrar na pasta", "Mandar para a lixeira", "-"}));
}

TEST_F(StructureTest, RecentEntriesAreFilteredToExistingFiles) {
    QVariantList recent;
    // Even i copies a real r<i>.png, while odd i names gone<i>.png, which is never created, so
    // seven of the fourteen paths exist.
    for (int i = 0; i < 14; ++i) {
        recent.append(i % 2 ? scratch.filePath(QString("gone%1.png").arg(i))
                            : copy("red.png", QString("r%1.png").arg(i)));
    }
    w->settings()->set("recent", recent);
    w->refresh_recent();
    QStringList links;
    // The box may hold items that are not buttons, so only push buttons are collected.
    for (int i = 0; i < w->empty()->recent_box->count(); ++i) {
        if (auto* b = qobject_cast<QPushButton*>(w->empty()->recent_box->itemAt(i)->widget())) {
            EXPECT_EQ(b->objectName(), "link");
            links.append(b->text());
        }
    }
    // Seven listed files exist but only six links appear, r0 to r10, so the empty state stops at
    // six while the menu below shows all seven.
    EXPECT_EQ(links, (QStringList{"r0.png", "r2.png", "r4.png", "r6.png", "r8.png", "r10.png"}));
    QMenu full;
    w->menus()->fill_menu(&full, true);
    QMenu* sub = submenu(&full, "Abertas recentemente");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isEnabled());
    EXPECT_EQ(entries(sub).size(), 7);  // 7 of the 14 still exist; fewer than 10
    w->settings()->set("recent", QVariantList{});
    w->refresh_recent();
    // An empty recent list leaves the box with no items at all.
    EXPECT_EQ(w->empty()->recent_box->count(), 0);
}

TEST_F(StructureTest, ToastsReplaceEachOtherAndFollowTheCanvas) {
    w->show();
    // Waits for exposure so that isVisible reflects a toast actually shown on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->show_toast("primeiro", 150);
    QTest::qWait(100);
    w->show_toast("segundo", 300);
    EXPECT_EQ(w->toast()->text(), "segundo");
    // Timeline: the first toast runs from 0 to 150 ms and the second from 100 to 400 ms. At about
    // 220 ms it is still visible, so showing the second toast replaced the first one's timer.
    QTest::qWait(120);  // past the first toast's end
    EXPECT_TRUE(w->toast()->isVisible());
    const QRect r = w->toast()->geometry();
    // QRect::bottom() is inclusive, hence +1: the toast ends 24 pixels above the canvas bottom
    // edge.
    EXPECT_EQ(r.bottom() + 1, w->canvas()->height() - 24);
    // Centred to within one pixel, allowing for integer rounding of the halves.
    EXPECT_LE(std::abs(r.center().x() - w->canvas()->width() / 2), 1);
    EXPECT_TRUE(wait_until([&] { return !w->toast()->isVisible(); }, 1000));
    EXPECT_EQ(w->toast()->text(), "segundo");  // the text stays
    w->resize(800, 500);
    QTest::qWait(30);
    // After a resize the empty state still covers the whole canvas.
    EXPECT_EQ(w->empty()->geometry(), QRect(0, 0, w->canvas()->width(), w->canvas()->height()));
}

TEST_F(StructureTest, DropOpensLocalFilesAndIgnoresWebLinks) {
    // The files are spread over folders one, two and three. dup sits in three next to c.jpg and is
    // also dropped directly.
    const QString a = copy("red.png", "b.png", "one");
    const QString b = copy("blue.jpg", "a.jpg", "two");
    copy("green.jpg", "c.jpg", "three");
    const QString dup = copy("red.png", "d.png", "three");
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window's handler: the application only routes a drop to the target of
        // a drag it saw entering.
        static_cast<QObject*>(w.get())->event(&event);
    };
    // A web URL is ignored and opens nothing.
    drop({QUrl("https://example.org/x.png")});
    EXPECT_TRUE(w->state().files().isEmpty());
    // The drop mixes two files, a folder and a file that also lies inside that folder.
    drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(folder("three")),
          QUrl::fromLocalFile(dup)});
    QStringList names;
    for (const QString& p : w->state().files()) names.append(QFileInfo(p).fileName());
    // The drop is sorted by name across all sources, and d.png appears only once although it
    // arrives both directly and through its folder.
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.png", "c.jpg", "d.png"}));
    EXPECT_EQ(w->state().index(), 0);
    // A mixed drop sets no folder and adds nothing to the recent list.
    EXPECT_TRUE(w->state().folder().isEmpty());
    EXPECT_TRUE(w->settings()->get_list("recent").isEmpty());
}

TEST_F(StructureTest, LaterActionsDoNothingHarmfulWhenTriggeredEarly) {
    // Every remaining action runs with no image loaded.
    for (QAction* a : w->actions()->all()) {
        // Quitting and the modal dialogs and boxes are left out: they wait for the user.
        if (a == w->actions()->a_quit || a == w->actions()->a_open ||
            a == w->actions()->a_open_folder || a == w->actions()->a_settings ||
            a == w->actions()->a_about || a == w->actions()->a_default)
            continue;
        a->trigger();
    }
    SUCCEED() << "every action ran without an image";
    // No action moved the index off -1, the value with no image.
    EXPECT_EQ(w->state().index(), -1);
}

TEST_F(StructureTest, CloseWaitsForRunningDecodesAndShowsNothingFromThem) {
    const QString red = copy("red.png", "red.png");
    // open_path starts a decode, and the window is closed at once while it may still be running.
    w->open_path(red);
    w->close();
    EXPECT_TRUE(w->state().closing());
    // close returns only after the pool has no active threads.
    EXPECT_EQ(w->pool()->activeThreadCount(), 0);
    // Any result still queued in the event loop must be discarded, leaving no current record.
    QTest::qWait(50);
    EXPECT_EQ(w->state().current(), nullptr);
}

}  // namespace
