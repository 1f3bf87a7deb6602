/*
 * Drives the gallery window through the shared fixture: each test builds a catalogue with
 * make_photos() and catalogue(), opens the window, changes filters, selection or size, and then
 * checks the model, paging bar, status text and emitted signals. Queries and favourite writes
 * finish later than the call that starts them, so tests wait with settled() or wait_for() before
 * reading totals. Some tests stop the filter debounce timer and call load() themselves to pick the
 * moment a query starts. The two helpers read the model's paths in row order and set up a
 * selection. The layout tests check size thresholds, legibility at the minimum size and how card
 * widths are shared across the viewport.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QThreadPool>

#include "gallery/collection_hero.h"
#include "gallery/filter_bar.h"
#include "gallery/gallery_model.h"
#include "gallery/gallery_sidebar.h"
#include "gallery/paging_bar.h"
#include "gallery/photo_grid.h"
#include "gallery/photo_sources_dialog.h"
#include "gallery/scan_control.h"
#include "gallery/tag_filters.h"
#include "gallery_fixture.h"
#include "gallery_test_support.h"
#include "library/library.h"

namespace orvane::testing {
namespace {

// A row without a "path" entry contributes an empty string, so a comparison against the created
// photo list still fails on such a row instead of skipping it.
QStringList model_paths(const gallery::GalleryModel& model) {
    QStringList paths;
    for (const QVariantMap& row : model.rows) paths << row.value(QStringLiteral("path")).toString();
    return paths;
}

// The selection becomes exactly the given rows. The first listed row becomes current with
// NoUpdate, so nothing else is selected: {5, 1, 2} selects three rows and makes row 5 current. An
// empty list clears the selection but leaves the current index where it was.
void select_rows(gallery::Gallery& g, const QList<int>& rows) {
    auto* selection = g.view->selectionModel();
    selection->clearSelection();
    for (int row : rows) selection->select(g.model->index(row), QItemSelectionModel::Select);
    if (!rows.isEmpty())
        selection->setCurrentIndex(g.model->index(rows.first()), QItemSelectionModel::NoUpdate);
}

// With no stored sources, the window shows the empty-library status and only opens the sources
// dialog some time after show(). The dialog proposes the home Pictures folder and no scan starts.
TEST_F(GalleryTest, FirstShowWithoutSourcesAsksForThem) {
    open_gallery();
    EXPECT_EQ(g->windowTitle(), QStringLiteral("Biblioteca — Orvane Photos"));
    EXPECT_EQ(status(), QStringLiteral(
                            "Nenhuma imagem encontrada. Adicione uma pasta ou ajuste os filtros."));
    g->show();
    EXPECT_FALSE(g->sources_dialog) << "not before 250 ms";
    // wait_for polls until the dialog has been created and is also visible, because creating it
    // and showing it are separate steps.
    ASSERT_TRUE(wait_for([&] { return g->sources_dialog && g->sources_dialog->isVisible(); }));
    EXPECT_EQ(g->sources_dialog->selected_paths(), QStringList{home("Pictures")});
    EXPECT_FALSE(g->busy());
}

// Three photos are written after catalogue() has run, so the opening query still counts 5. Only
// the scan that show() starts brings the total to 8.
TEST_F(GalleryTest, FirstShowWithSourcesScansThem) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("praia"), 5);
    catalogue({QStringLiteral("Pictures")});
    make_photos(QStringLiteral("Pictures"), QStringLiteral("novas"), 3);  // added since
    open_gallery();
    EXPECT_EQ(g->total, 5);
    g->show();
    // Matching the start of the status proves that a scan really ran, before settled() waits for
    // it to end.
    ASSERT_TRUE(wait_for([&] { return status().startsWith(QStringLiteral("Varredura")); }));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(g->sources_dialog);
    EXPECT_EQ(status(), QStringLiteral("Varredura concluída: 8 imagens · 0 itens sem acesso."));
    EXPECT_EQ(g->total, 8);
    // Eight images fit on one page, so the count reads page 1 of 1 and the slideshow button
    // becomes usable.
    EXPECT_EQ(g->paging->count->text(), QStringLiteral("8 imagens · 1/1"));
    EXPECT_EQ(g->hero->total, 8);
    EXPECT_TRUE(g->slideshow_button->isEnabled());
}

// A '/' row written straight into roots stands for a whole-drive source. The gallery must not run
// any query, so query_id stays 0, until new folders are confirmed in the dialog.
TEST_F(GalleryTest, StoredDriveSourceBlocksQueriesUntilReviewed) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("praia"), 2);
    catalogue({QStringLiteral("Pictures")});
    {
        // The library and its connection go out of scope before the gallery opens the same file.
        library::Library library(database());
        library::Connection db = library.connect();
        db.execute("INSERT INTO roots(path) VALUES('/')");
    }
    open_gallery();
    EXPECT_TRUE(g->sources_need_review);
    EXPECT_EQ(status(), QStringLiteral("Escolha as pastas de fotos para substituir a busca antiga "
                                       "em discos inteiros."));
    EXPECT_EQ(g->query_id, 0) << "no query while the sources need review";
    g->show();
    ASSERT_TRUE(wait_for([&] { return g->sources_dialog && g->sources_dialog->isVisible(); }));
    // Confirming new sources replaces the drive and lets queries run again.
    g->sources_dialog->confirm();
    // busy() is already true right after confirm(), before settled() waits for the replacement and
    // the rescan to finish.
    EXPECT_TRUE(g->busy());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(g->sources_need_review);
    EXPECT_EQ(g->total, 2);
    // After the review, the '/' row has been replaced and Pictures is the only root.
    EXPECT_EQ(library::Library(database()).roots(), QStringList{home("Pictures")});
}

// 700 photos make three pages of 300, 300 and 100 rows, and page indexes start at 0, so g->page is
// 2 on the last page while the count text shows 3/3.
TEST_F(GalleryTest, NarrowedFiltersShowTheLastPageInsteadOfAnEmptyOne) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("praia"), 400);
    make_photos(QStringLiteral("Pictures"), QStringLiteral("serra"), 300);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    EXPECT_EQ(g->paging->count->text(), QStringLiteral("700 imagens · 1/3"));
    EXPECT_FALSE(g->paging->previous->isEnabled());
    // Both turns are queued before settled(), so the test also checks that two quick page changes
    // end on page 2.
    g->turn(1);
    g->turn(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->page, 2);
    EXPECT_EQ(g->model->rowCount(), 100);
    EXPECT_FALSE(g->paging->next->isEnabled());

    // Typing waits 250 ms and then starts again from the first page, so page 3 is asked directly.
    g->filters->search->setText(QStringLiteral("praia"));
    // Stopping the debounce timer and calling load() sends the request while page is still 2. With
    // 400 matches only pages 0 and 1 exist, so the gallery lands on page 1 with its 100 rows
    // instead of an empty page.
    g->filters->filter_timer.stop();
    g->load();
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->page, 1);
    EXPECT_EQ(g->model->rowCount(), 100);
    EXPECT_EQ(g->paging->count->text(), QStringLiteral("400 imagens · 2/2"));
    EXPECT_TRUE(g->paging->previous->isEnabled());
    EXPECT_FALSE(g->paging->next->isEnabled());
}

// Extension text is trimmed, stripped of leading dots and lowercased: ".JPG " gives "jpg", "..png"
// gives "png" and an empty box stays empty.
TEST_F(GalleryTest, FilterTextsBecomeQueryArguments) {
    open_gallery();
    gallery::FilterBar& f = *g->filters;
    const struct {
        const char* typed;
        const char* ext;
    } cases[] = {{".JPG ", "jpg"}, {"..png", "png"}, {" WebP", "webp"}, {"", ""}};
    for (const auto& c : cases) {
        f.ext->setText(QString::fromUtf8(c.typed));
        library::QueryOptions options;
        QString problem;
        ASSERT_TRUE(f.options(0, options, problem));
        EXPECT_EQ(options.ext.toStdString(), c.ext) << c.typed;
    }
    f.search->setText(QStringLiteral("  praia "));
    // These combo indexes are tied to the strings checked below: order 3 gives "capture", location
    // 2 gives "no-gps" and date field 1 gives "capture". Reordering a combo's entries breaks these
    // expectations.
    f.order->setCurrentIndex(3);
    f.location->setCurrentIndex(2);
    f.period->setChecked(true);
    f.date_field->setCurrentIndex(1);
    f.date_from->setDate(QDate(2023, 2, 1));
    f.date_to->setDate(QDate(2024, 3, 4));
    library::QueryOptions options;
    QString problem;
    // The page argument goes into options.page unchanged, the search is trimmed, and both dates
    // are written as yyyy-MM-dd.
    ASSERT_TRUE(f.options(4, options, problem));
    EXPECT_EQ(options.search, QStringLiteral("praia"));
    EXPECT_EQ(options.order, QStringLiteral("capture"));
    EXPECT_EQ(options.location, QStringLiteral("no-gps"));
    EXPECT_EQ(options.page, 4);
    EXPECT_EQ(options.date_from, QStringLiteral("2023-02-01"));
    EXPECT_EQ(options.date_to, QStringLiteral("2024-03-04"));
    EXPECT_EQ(options.date_field, QStringLiteral("capture"));

    // A folder typed into the box counts over the selected entry.
    f.folder->lineEdit()->setText(QStringLiteral("  /fotos/2023 "));
    ASSERT_TRUE(f.options(0, options, problem));
    EXPECT_EQ(options.folder, QStringLiteral("/fotos/2023"));
}

// Four JPEG and three PNG files are catalogued. The extension box goes through the normal
// debounce, so the test waits for the total to drop to 4 rather than calling load().
TEST_F(GalleryTest, JpgExtensionFilterTypedWithDotAndBlank) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("foto"), 4, QStringLiteral("jpg"));
    make_photos(QStringLiteral("Pictures"), QStringLiteral("tela"), 3, QStringLiteral("png"));
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    EXPECT_EQ(g->total, 7);
    g->filters->ext->setText(QStringLiteral(".JPG "));
    ASSERT_TRUE(wait_for([&] { return g->total == 4; }));
    EXPECT_EQ(g->model->rowCount(), 4);
}

// A start date after the end date makes options() fail and puts its message in the status. The
// test expects the model to keep the three rows it already showed instead of clearing them.
TEST_F(GalleryTest, ReversedPeriodKeepsThePage) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("foto"), 3);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    const int before = g->query_id;
    g->filters->advanced_button->setChecked(true);
    g->filters->date_from->setDate(QDate(2024, 5, 2));
    g->filters->date_to->setDate(QDate(2024, 5, 1));
    g->filters->period->setChecked(true);
    EXPECT_EQ(status(), QStringLiteral("A data inicial deve ser anterior ou igual à data final."));
    EXPECT_GT(g->query_id, before) << "a result still on its way is dropped";
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->model->rowCount(), 3);
}

// Ordering by name makes the model rows follow the order in which make_photos returned the files,
// so the expected lists below can be built from photos.
TEST_F(GalleryTest, SlideshowFromTheSelection) {
    const QStringList photos = make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 6);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    g->filters->order->setCurrentIndex(1);  // by name
    ASSERT_TRUE(settled());
    ASSERT_EQ(model_paths(*g->model), photos);
    // The spy records each slideshowRequested emission. takeFirst() consumes one emission, so
    // every case reads only the list its own call produced.
    QSignalSpy requested(g.get(), &gallery::Gallery::slideshowRequested);

    select_rows(*g, {3});
    g->start_slideshow();
    // A single selected row starts the slideshow there and wraps around to the rows before it: row
    // 3 of 6 gives 3, 4, 5, 0, 1, 2.
    const QStringList from_fourth{photos[3], photos[4], photos[5], photos[0], photos[1], photos[2]};
    EXPECT_EQ(requested.takeFirst().first().toStringList(), from_fourth);

    // Several selected rows are played in model order, not in selection order, and an empty
    // selection plays every row.
    select_rows(*g, {5, 1, 2});
    g->start_slideshow();
    EXPECT_EQ(requested.takeFirst().first().toStringList(),
              (QStringList{photos[1], photos[2], photos[5]}));

    select_rows(*g, {});
    g->start_slideshow();
    EXPECT_EQ(requested.takeFirst().first().toStringList(), photos);
}

// Rows 0 and 1 start as favourites. The cases expect "Desfavoritar" only when every selected row
// is a favourite, a count in parentheses for more than one row, and reveal enabled only when
// exactly one row is selected.
TEST_F(GalleryTest, FavouriteButtonFollowsTheSelection) {
    const QStringList photos = make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 4);
    catalogue({QStringLiteral("Pictures")});
    library::Library(database()).favorite_many({photos[0], photos[1]}, true);
    open_gallery();
    g->filters->order->setCurrentIndex(1);
    ASSERT_TRUE(settled());

    const struct {
        QList<int> rows;
        const char* text;
        bool favourite_enabled;
        bool reveal_enabled;
    } cases[] = {
        {{}, "Favoritar", false, false},
        {{0}, "Desfavoritar", true, true},
        {{0, 1}, "Desfavoritar (2)", true, false},
        {{0, 1, 2}, "Favoritar (3)", true, false},
        {{3}, "Favoritar", true, true},
    };
    for (const auto& c : cases) {
        select_rows(*g, c.rows);
        EXPECT_EQ(g->paging->favorite->text().toStdString(), c.text);
        EXPECT_EQ(g->paging->favorite->isEnabled(), c.favourite_enabled) << c.text;
        EXPECT_EQ(g->paging->reveal->isEnabled(), c.reveal_enabled) << c.text;
    }

    select_rows(*g, {0, 1});
    // Both selected rows are favourites, so the click removes both and the count falls to 0. Rows
    // 1 and 2 are then both non-favourites, so toggle_favorite marks both and the count becomes 2.
    g->paging->favorite->click();
    ASSERT_TRUE(settled());
    library::Library library(database());
    EXPECT_EQ(library.statistics().favorites, 0);
    select_rows(*g, {1, 2});
    g->toggle_favorite();
    ASSERT_TRUE(settled());
    EXPECT_EQ(library.statistics().favorites, 2);

    // Another writer holds the catalogue: the favourite waits for it on the pool, not in the
    // window, and is written once that writer is done.
    select_rows(*g, {3});
    {
        library::Connection writer(database(), 0);
        writer.begin_write();
        // The update changes nothing, but it makes this connection hold the write lock until
        // commit().
        writer.execute("UPDATE images SET size=size");
        g->paging->favorite->click();
        // Processing events must return while the lock is held, which shows that the window does
        // not block. The count is still 2 until commit() lets the queued write through.
        QCoreApplication::processEvents();
        EXPECT_EQ(library.statistics().favorites, 2);
        writer.commit();
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(library.statistics().favorites, 3);
    // The status must not mention favourites after the delayed write completes.
    EXPECT_EQ(status().indexOf(QStringLiteral("favoritas")), -1) << status().toStdString();
}

// Opening an existing file emits openImage with its path and hides the window. A missing file
// keeps the window shown and explains why in the status, and an index past the rows emits nothing.
TEST_F(GalleryTest, OpeningACardHandsItOverOrExplains) {
    const QStringList photos = make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 2);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    g->filters->order->setCurrentIndex(1);
    ASSERT_TRUE(settled());
    g->show();
    QSignalSpy opened(g.get(), &gallery::Gallery::openImage);
    g->open_current(g->model->index(0));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.takeFirst().first().toString(), photos[0]);
    EXPECT_FALSE(g->isVisible());

    QFile::remove(photos[1]);  // an unplugged drive looks the same
    g->show();
    g->open_current(g->model->index(1));
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(status(), QStringLiteral(
                            "Arquivo indisponível. Reconecte a unidade ou atualize a biblioteca."));
    g->open_current(g->model->index(7));  // outside the rows: nothing
    EXPECT_EQ(opened.count(), 0);
}

// Each case sits one pixel below one threshold: the sidebar needs a width of at least 960 and the
// banner a height of at least 680. qWait lets the resize events run before visibility is read.
TEST_F(GalleryTest, SidebarAndBannerFollowTheWindowSize) {
    open_gallery();
    g->show();
    const struct {
        int width, height;
        bool sidebar, banner;
    } cases[] = {{960, 680, true, true},
                 {959, 680, false, true},
                 {960, 679, true, false},
                 {700, 500, false, false}};
    for (const auto& c : cases) {
        g->resize(c.width, c.height);
        QTest::qWait(10);
        EXPECT_EQ(g->sidebar->isVisible(), c.sidebar) << c.width << "x" << c.height;
        EXPECT_EQ(g->hero->isVisible(), c.banner) << c.width << "x" << c.height;
    }
}

// No two of the visible widgets overlap, and each has at least the height it needs.
void expect_legible(const QList<QWidget*>& widgets) {
    // Each pair is compared once, because j starts after i. Geometries are in parent coordinates,
    // so the list must hold siblings for the overlap test to mean anything.
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        QWidget* a = widgets[i];
        EXPECT_GE(a->height(), a->minimumSizeHint().height()) << a->metaObject()->className();
        for (qsizetype j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(a->geometry().intersects(widgets[j]->geometry()))
                << a->metaObject()->className() << " " << i << " over "
                << widgets[j]->metaObject()->className() << " " << j;
    }
}

// Only direct children are taken, so every widget in the list shares one parent's coordinates.
// Child top-level windows such as dialogs are left out because their geometry is in screen
// coordinates.
QList<QWidget*> visible_children(QWidget* parent) {
    QList<QWidget*> out;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow()) out << child;
    return out;
}

// The minimum size must be exactly 650 by 480 for this check to cover the smallest layout the
// window allows.
TEST_F(GalleryTest, AtTheMinimumSizeTheDatePanelAndOneRowOfCardsStayLegible) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 6);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    g->show();
    g->resize(g->minimumSize());
    g->filters->advanced_button->setChecked(true);
    QTest::qWait(50);
    ASSERT_EQ(g->size(), QSize(650, 480));
    ASSERT_TRUE(g->filters->advanced->isVisible());
    // The page's rows, the rows of the filter bar and the date panel's fields.
    expect_legible(visible_children(g->filters->parentWidget()));
    expect_legible(visible_children(g->filters));
    expect_legible(visible_children(g->filters->advanced));
    // The viewport must be at least one grid cell high, so one full row of cards stays visible
    // under the open panel.
    EXPECT_GE(g->view->viewport()->height(), g->view->gridSize().height());
}

// Same check as the date panel, but with the tag panel open.
TEST_F(GalleryTest, AtTheMinimumSizeTheTagPanelAndOneRowOfCardsStayLegible) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 6);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    g->show();
    g->resize(g->minimumSize());
    g->filters->tags_button->setChecked(true);
    QTest::qWait(50);
    ASSERT_TRUE(g->filters->tags->isVisible());
    expect_legible(visible_children(g->filters->parentWidget()));
    expect_legible(visible_children(g->filters));
    expect_legible(visible_children(g->filters->tags));
    EXPECT_GE(g->view->viewport()->height(), g->view->gridSize().height());
}

// The first size must fit the screen's available area and must not go below the window's own
// minimum.
TEST_F(GalleryTest, TheWindowOpensWithinTheScreen) {
    open_gallery();
    const QSize available = g->screen()->availableGeometry().size();
    EXPECT_LE(g->width(), available.width());
    EXPECT_LE(g->height(), available.height());
    EXPECT_GE(g->width(), g->minimumWidth());
    EXPECT_GE(g->height(), g->minimumHeight());
}

// In every case the grid cell is the card plus 8 pixels each way, and the card height stays 184.
// The width is stretched so whole columns fill the row: four 244-wide cells for a 1000 viewport
// asking for 220, and two of 488 asking for 360.
TEST_F(GalleryTest, CardsShareTheViewportWidth) {
    open_gallery();
    const struct {
        int viewport, wanted;
        QSize card, grid;
    } cases[] = {
        {1000, 220, {236, 184}, {244, 192}},
        {1000, 360, {480, 184}, {488, 192}},
        {200, 220, {292, 184}, {300, 192}},  // never narrower than 300
        {1624, 160, {152, 184}, {160, 192}},
    };
    for (const auto& c : cases) {
        g->card_width = c.wanted;
        g->layout_cards(c.viewport);
        EXPECT_EQ(g->model->card_size, c.card) << c.viewport << "/" << c.wanted;
        EXPECT_EQ(g->view->gridSize(), c.grid) << c.viewport << "/" << c.wanted;
    }
}

// close() only hides the window: the closing flag stays false and the typed search is still there
// when the window is shown again.
TEST_F(GalleryTest, ClosingHidesAndKeepsTheFilters) {
    open_gallery();
    g->show();
    g->filters->search->setText(QStringLiteral("praia"));
    g->close();
    EXPECT_FALSE(g->isVisible());
    EXPECT_FALSE(g->closing);
    g->show();
    EXPECT_EQ(g->filters->search->text(), QStringLiteral("praia"));
}

// The sidebar's favourites entry limits the rows to the single favourite and changes the label.
// Explore clears the search and the favourites toggle, which brings back all 3 rows.
TEST_F(GalleryTest, ClearFiltersAndTheCollectionLabel) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 3);
    catalogue({QStringLiteral("Pictures")});
    library::Library(database()).favorite(home("Pictures/f_0001.jpg"), true);
    open_gallery();
    EXPECT_EQ(g->filters->collection->text(), QStringLiteral("SUA COLEÇÃO"));
    g->sidebar->favorites->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->total, 1);
    EXPECT_EQ(g->filters->collection->text(), QStringLiteral("SUAS FAVORITAS"));
    g->filters->search->setText(QStringLiteral("f_"));
    g->sidebar->explore->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->total, 3);
    EXPECT_TRUE(g->filters->search->text().isEmpty());
    EXPECT_FALSE(g->filters->favorites->isChecked());
    EXPECT_EQ(g->filters->folder->count(), 2) << "all places and the one source";
}

}  // namespace
}  // namespace orvane::testing
