// Choosing several cards with the mouse and the keys, and the batch actions over them from the
// bar under the grid and the card's menu.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include "gallery/batch_actions.h"
#include "gallery/batch_bar.h"
#include "gallery/card_menu.h"
#include "gallery/filter_bar.h"
#include "gallery/gallery_model.h"
#include "gallery/keywords_dialog.h"
#include "gallery/paging_bar.h"
#include "gallery/photo_grid.h"
#include "gallery/scan_control.h"
#include "gallery_fixture.h"
#include "gallery_test_support.h"
#include "library/library.h"

namespace orvane::testing {
namespace {

// selectedIndexes gives no fixed order, so the rows are sorted to compare with literal lists.
QList<int> selected(const gallery::Gallery& g) {
    QList<int> rows;
    for (const QModelIndex& index : g.view->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

class BatchWindow : public GalleryTest {
  protected:
    // Six photos by name, shown, with their cards laid out.
    void open_six() {
        // Named by number, photos[i] is row i once the page is ordered by name.
        photos = make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 6);
        catalogue({QStringLiteral("Pictures")});
        open_gallery();
        g->filters->order->setCurrentIndex(1);  // by name
        ASSERT_TRUE(settled());
        g->resize(1280, 860);
        g->initial_import_handled = true;  // no scan of the first showing under the clicks
        g->show();
        // visualRect and the mouse clicks need a shown, laid-out view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g.get()));
        QTest::qWait(20);
    }
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A row without a valid rect is not on screen. ASSERT in this void helper ends only the
        // helper; the test goes on.
        const QRect rect = g->view->visualRect(g->model->index(row));
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(g->view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // Runs a batch from one of the bar's buttons and waits for its end.
    gallery::BatchOutcome run(QPushButton* button) {
        // The spy exists before the click, so a batch that finishes at once is still caught. If it
        // never finishes, a default outcome comes back so later checks fail instead of crashing.
        QSignalSpy finished(g->batch, &gallery::BatchActions::finished);
        button->click();
        EXPECT_TRUE(wait_for([&] { return finished.count() == 1; }));
        EXPECT_TRUE(settled());
        return finished.isEmpty() ? gallery::BatchOutcome()
                                  : finished.first().first().value<gallery::BatchOutcome>();
    }
    QStringList photos;
};

TEST_F(BatchWindow, CtrlShiftCtrlAAndEscapeChooseTheCards) {
    open_six();
    EXPECT_EQ(g->batch_bar->count->text(), QStringLiteral("Nenhuma foto selecionada"));
    EXPECT_FALSE(g->batch_bar->move->isEnabled());
    struct Step {
        const char* what;
        std::function<void()> act;
        QList<int> rows;
        const char* count;
    };
    // Each step acts on the selection the step before left. After Ctrl+click on 1 the anchor is 1,
    // so Shift+click on 5 gives 1..5; Shift+click on 3 keeps anchor 1 and gives 1..3.
    const QList<Step> steps = {
        {"a click chooses one", [&] { click(1); }, {1}, "1 foto selecionada"},
        {"Ctrl+click adds", [&] { click(3, Qt::ControlModifier); }, {1, 3}, "2 fotos selecionadas"},
        {"Ctrl+click again takes it off",
         [&] { click(1, Qt::ControlModifier); },
         {3},
         "1 foto selecionada"},
        {"Shift+click extends from the card clicked last",
         [&] { click(5, Qt::ShiftModifier); },
         {1, 2, 3, 4, 5},
         "5 fotos selecionadas"},
        {"Shift+click again moves the range's end",
         [&] { click(3, Qt::ShiftModifier); },
         {1, 2, 3},
         "3 fotos selecionadas"},
        {"a plain click starts again", [&] { click(2); }, {2}, "1 foto selecionada"},
        {"Ctrl+A takes the page",
         [&] { QTest::keyClick(g->view, Qt::Key_A, Qt::ControlModifier); },
         {0, 1, 2, 3, 4, 5},
         "6 fotos selecionadas"},
        {"Esc lets go",
         [&] { QTest::keyClick(g->view, Qt::Key_Escape); },
         {},
         "Nenhuma foto selecionada"},
    };
    // After every step, all four bar actions must be enabled exactly when something is chosen.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(selected(*g), step.rows);
        EXPECT_EQ(g->batch_bar->count->text(), QString::fromUtf8(step.count));
        for (QPushButton* action :
             {g->batch_bar->favorite, g->batch_bar->trash, g->batch_bar->copy, g->batch_bar->move})
            EXPECT_EQ(action->isEnabled(), !step.rows.isEmpty());
    }
}

TEST_F(BatchWindow, OpeningStillWorksWithManyChosen) {
    open_six();
    QSignalSpy opened(g.get(), &gallery::Gallery::openImage);
    click(0);
    click(2, Qt::ControlModifier);
    // A double click as the system delivers it: a click, then the second press as a double click.
    click(4);
    // The second press comes as a double click on the same card, and it must open that card even
    // though 0 and 2 are still chosen.
    const QRect rect = g->view->visualRect(g->model->index(4));
    QTest::mouseDClick(g->view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.takeFirst().first().toString(), photos[4]);

    g->show();  // opening hid the window
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g.get()));
    // With 1 and 3 chosen, Return opens photos[3], the card clicked last, and only that one.
    click(1);
    click(3, Qt::ControlModifier);
    QTest::keyClick(g->view, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.takeFirst().first().toString(), photos[3]);
}

TEST_F(BatchWindow, MoveToAFolderFromTheBarKeepsFavouritesAndTheRows) {
    open_six();
    // photos[0] is made a favourite before the move, so the test can see the flag follow the file.
    library::Library(database()).favorite_many({photos[0]}, true);
    const QString album = home(QStringLiteral("Pictures/Álbum"));
    QDir().mkpath(album);
    // photos[2] is named f_0003.jpg, so moving it into the album finds the name taken and is
    // expected to get "f_0003 (2).jpg".
    QFile::copy(photos[2], album + QStringLiteral("/f_0003.jpg"));  // taken name
    g->load();
    ASSERT_TRUE(settled());
    QString title;
    QString start;
    // The chooser stub records the title and start folder it is given and always picks the album.
    g->batch->services().choose_folder = [&](QWidget*, const QString& asked, const QString& from) {
        title = asked;
        start = from;
        return album;
    };
    click(0);
    click(2, Qt::ControlModifier);
    const gallery::BatchOutcome outcome = run(g->batch_bar->move);
    EXPECT_EQ(title, QStringLiteral("Mover 2 fotos selecionadas para a pasta"));
    EXPECT_EQ(start, home(QStringLiteral("Pictures")));
    EXPECT_EQ(outcome.done, 2);
    EXPECT_TRUE(outcome.failed.isEmpty());
    EXPECT_EQ(status(), QStringLiteral("2 fotos movidas para %1.").arg(album));
    EXPECT_FALSE(QFileInfo::exists(photos[0]));
    const library::Library catalogue(database());
    const auto rows = catalogue.rows_of(
        {album + QStringLiteral("/f_0001.jpg"), album + QStringLiteral("/f_0003 (2).jpg")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("favorite")).toInt(), 1);
    EXPECT_EQ(rows[1].value(QStringLiteral("favorite")).toInt(), 0);
    // The page was asked for again: the moved cards show their new place.
    QStringList shown;
    // Rows are read from the model after the batch, so the new paths show that the page was loaded
    // again.
    for (const QVariantMap& row : g->model->rows)
        shown << row.value(QStringLiteral("path")).toString();
    EXPECT_TRUE(shown.contains(album + QStringLiteral("/f_0001.jpg")));
    EXPECT_FALSE(shown.contains(photos[0]));
    EXPECT_TRUE(g->batch_bar->progress->isHidden());
}

TEST_F(BatchWindow, TrashAsksOnceAndAccountsForWhatStayed) {
    open_six();
    QStringList questions;
    bool agree = false;
    g->batch->services().confirm = [&](QWidget*, const QString& question) {
        questions << question;
        return agree;
    };
    // Every report the batch shows is kept, so the test can check the one failure it carries.
    QList<gallery::BatchOutcome> reports;
    g->batch->services().report = [&](QWidget*, const gallery::BatchOutcome& outcome,
                                      const QString&) { reports << outcome; };
    // The mover fails for photos[3] with a reason and removes every other file, giving success.
    g->batch->services().mover = [&](const QString& path) {
        if (path == photos[3])
            return platform::Trashed{false, {}, QStringLiteral("sem permissão na lixeira")};
        QFile::remove(path);
        return platform::Trashed{true, path, {}};
    };
    // Shift+click from 1 to 3 chooses three photos, hence "3 fotos" in the question.
    click(1);
    click(3, Qt::ShiftModifier);
    g->batch_bar->trash->click();  // declined: nothing happens
    EXPECT_EQ(questions, QStringList({QStringLiteral("Mandar 3 fotos para a lixeira?")}));
    EXPECT_FALSE(g->batch->running());
    EXPECT_TRUE(QFileInfo::exists(photos[1]));

    // This time the question is accepted. Two of the three go, so the page and the total drop from
    // 6 to 4, and photos[3] stays behind.
    agree = true;
    const gallery::BatchOutcome outcome = run(g->batch_bar->trash);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(outcome.done, 2);
    ASSERT_EQ(reports.size(), 1);
    ASSERT_EQ(reports[0].failed.size(), 1);
    EXPECT_EQ(reports[0].failed[0].path, photos[3]);
    EXPECT_EQ(reports[0].failed[0].reason, QStringLiteral("sem permissão na lixeira"));
    EXPECT_EQ(status(), QStringLiteral("2 fotos enviadas para a lixeira · 1 falha."));
    EXPECT_EQ(g->model->rowCount(), 4);
    EXPECT_EQ(g->total, 4);
}

TEST_F(BatchWindow, CardMenuOffersTheSelectionsActions) {
    open_six();
    click(0);
    click(1, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    QMenu menu;
    // The menu is filled for the point at card 5's centre. Its card actions come first, then the
    // size of the selection, then the batch actions.
    ASSERT_TRUE(g->card_menu->fill(&menu, g->view->visualRect(g->model->index(5)).center()));
    QStringList texts;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_EQ(texts,
              QStringList({"Abrir", "Fotos parecidas", "Mostrar na pasta", "3 fotos selecionadas",
                           "Favoritar", "Classificação", "Palavras-chave…", "Copiar para a pasta…",
                           "Mover para a pasta…", "Mandar para a lixeira…"}));
    EXPECT_EQ(selected(*g), QList<int>({0, 1, 5}));  // the menu kept the selection

    // "Favoritar" from the menu marks the three.
    QSignalSpy finished(g->batch, &gallery::BatchActions::finished);
    // The action is found by its text and triggered as the menu would trigger it.
    for (QAction* action : menu.actions())
        if (action->text() == QStringLiteral("Favoritar")) action->trigger();
    ASSERT_TRUE(wait_for([&] { return finished.count() == 1; }));
    ASSERT_TRUE(settled());
    const library::Library catalogue(database());
    EXPECT_EQ(catalogue.statistics().favorites, 3);
    EXPECT_EQ(status(), QStringLiteral("3 fotos marcadas como favoritas."));
    // The page came again with the same cards chosen, ready for the next action.
    EXPECT_EQ(selected(*g), QList<int>({0, 1, 5}));
    // With all three chosen now favourites, the bar's favourite button is expected to switch its
    // text.
    EXPECT_EQ(g->batch_bar->favorite->text(), QStringLiteral("Desfavoritar"));
}

TEST_F(BatchWindow, BarFitsTheNarrowestWindow) {
    open_six();
    click(1);
    click(3, Qt::ControlModifier);
    g->resize(g->minimumSize());
    QTest::qWait(50);
    // The page under the sidebar never needs more than the narrowest window: the actions show
    // their icons only.
    EXPECT_LE(g->view->parentWidget()->minimumSizeHint().width(), g->minimumWidth());
    EXPECT_TRUE(g->batch_bar->compact());
    EXPECT_TRUE(g->batch_bar->copy->text().isEmpty());
    EXPECT_EQ(g->batch_bar->copy->toolTip(), QStringLiteral("Copiar para a pasta…"));
    g->resize(1280, 860);
    QTest::qWait(50);
    EXPECT_FALSE(g->batch_bar->compact());
    EXPECT_EQ(g->batch_bar->copy->text(), QStringLiteral("Copiar para a pasta…"));
}

TEST_F(BatchWindow, RatingKeysAndKeywordsWriteEveryChosenPhoto) {
    open_six();
    QStringList written;
    QList<decoders::TagEdit> edits;
    // The stub records each path and edit and reports success, with stored tags copied from the
    // edit.
    g->batch->services().write_tags = [&](const QString& path, const decoders::TagEdit& edit) {
        written << path;
        edits << edit;
        decoders::StoredTags stored;
        stored.rating = edit.rating.value_or(0);
        stored.keywords = edit.keywords;
        return decoders::TagWriteResult{true, {}, path, stored};
    };
    click(1);
    click(2, Qt::ShiftModifier);
    QSignalSpy finished(g->batch, &gallery::BatchActions::finished);
    // Alt+3 rates the chosen rows 1 and 2. Row 0 keeps 0, which shows that only chosen rows
    // change.
    QTest::keyClick(g->view, Qt::Key_3, Qt::AltModifier);
    ASSERT_TRUE(wait_for([&] { return finished.count() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(written, QStringList({photos[1], photos[2]}));
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits[0].rating, 3);
    EXPECT_FALSE(edits[0].to_sidecar);  // the setting's default: into the file
    EXPECT_EQ(status(), QStringLiteral("2 fotos classificadas."));
    // The page shows the ratings (the cards draw their stars from them).
    EXPECT_EQ(g->model->rows[1].value(QStringLiteral("rating")).toInt(), 3);
    EXPECT_EQ(g->model->rows[0].value(QStringLiteral("rating")).toInt(), 0);

    written.clear();
    // The stub records how many photos it was asked about and returns a request to add one
    // keyword.
    qsizetype asked_for = 0;
    g->batch->services().ask_keywords = [&](QWidget*, qsizetype photos_chosen, const QStringList&) {
        asked_for = photos_chosen;
        gallery::BatchRequest request;
        request.kind = gallery::BatchKind::AddKeywords;
        request.keywords = {QStringLiteral("viagem")};
        return std::optional<gallery::BatchRequest>(request);
    };
    // Ctrl+click adds row 4 to the two still chosen, so three photos are asked about and written.
    click(4, Qt::ControlModifier);
    g->batch_bar->keywords->click();
    ASSERT_TRUE(wait_for([&] { return finished.count() == 2; }));
    EXPECT_EQ(asked_for, 3);
    EXPECT_EQ(written, QStringList({photos[1], photos[2], photos[4]}));
    EXPECT_EQ(library::Library(database()).keywords_of(photos[4]),
              QStringList({QStringLiteral("viagem")}));
}

TEST(KeywordsDialog, LineIsSplitIntoKeywords) {
    const struct {
        const char* text;
        QStringList keywords;
    } cases[] = {
        {"praia", {"praia"}},
        {"praia, família,2024", {"praia", "família", "2024"}},
        {" Praia ,praia,  PRAIA ", {"Praia"}},
        {"pôr  do   sol,,", {"pôr do sol"}},
        {" , , ", {}},
    };
    // Text is split at commas, each part trimmed, runs of spaces inside it reduced to one, and
    // empty parts dropped. Parts that differ only in case keep the first spelling.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gallery::KeywordsDialog::parse(QString::fromUtf8(c.text)), c.keywords);
    }
}

}  // namespace
}  // namespace orvane::testing
