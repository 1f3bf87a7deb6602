/*
 * Tests the library manager dialog of a gallery built by the GalleryTest fixture, along with the
 * text that LibraryFigures and DuplicatesWindow produce without any window. The window tests
 * follow one path: generate photos, catalogue them, open the gallery, and call manage_library to
 * create g->manager. They then wait until the manager is idle before clicking its buttons. Each
 * job reports through statusChanged, which the tests capture with QSignalSpy, and through the
 * status label, which the tests poll. The gallery's own state (total, page, model rows and the
 * folder filter) is checked after settled() returns.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <functional>

#include "gallery/duplicates_window.h"
#include "gallery/filter_bar.h"
#include "gallery/gallery_model.h"
#include "gallery/library_figures.h"
#include "gallery/library_manager.h"
#include "gallery/scan_control.h"
#include "gallery_fixture.h"
#include "gallery_test_support.h"
#include "library/library.h"

namespace orvane::testing {
namespace {

using gallery::DuplicatesWindow;
using gallery::LibraryManager;

// This is the wait condition used before acting on the dialog: no job is running, and the status
// label no longer shows the text it carries while the figures are being computed.
bool manager_idle(LibraryManager& m) {
    return !m.working && m.status->text() != QStringLiteral("Calculando…");
}

TEST_F(GalleryTest, EmptyCatalogueSummary) {
    open_gallery();
    g->manage_library();
    LibraryManager& m = *g->manager;
    ASSERT_TRUE(wait_for([&] { return !m.summary->toPlainText().isEmpty(); }));
    const QStringList lines = m.summary->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 15);
    EXPECT_EQ(lines[0], QStringLiteral("Imagens catalogadas: 0"));
    EXPECT_EQ(lines[1], QStringLiteral("Espaço dos arquivos originais catalogados: 0.0 B"));
    EXPECT_EQ(lines[2], QStringLiteral("Favoritas: 0"));
    EXPECT_EQ(lines[3], QStringLiteral("Cache de miniaturas: 0.0 B (0 arquivos)"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Banco de dados local: ")));
    // The database file already exists and has content even with no rows, so its size is expected
    // to be above zero.
    EXPECT_NE(lines[4], QStringLiteral("Banco de dados local: 0.0 B"));
    EXPECT_EQ(lines[9], QStringLiteral("FORMATOS COM MAIOR USO"));
    // When there are no formats, the heading is followed directly by the blank separator line.
    EXPECT_EQ(lines[10], QString());
    EXPECT_EQ(lines[11], QStringLiteral("PASTAS COM MAIOR USO (arquivos diretamente na pasta)"));
    EXPECT_EQ(lines[13], QStringLiteral("ARMAZENAMENTO DAS UNIDADES (todos os arquivos)"));
    EXPECT_TRUE(lines[14].startsWith(QStringLiteral("/ — "))) << lines[14].toStdString();
    EXPECT_TRUE(lines[14].endsWith(QStringLiteral(" total"))) << lines[14].toStdString();
    EXPECT_EQ(m.status->text(),
              QStringLiteral("Dados atualizados. A lista mostra até 12 formatos e 12 pastas."));
}

// Worked numbers: 1536 bytes gives 1.5 KiB, 2516582 bytes gives about 2.4 MiB, and 1048576 bytes
// gives 1.0 MiB. Counts use comma separators (12,345), and the extension is shown in upper case.
TEST(LibraryFigures, SummaryLinesOfFormatsFoldersAndVolumes) {
    gallery::LibraryFigures figures;
    figures.catalogue.files = 12345;
    figures.catalogue.bytes = 1536;
    figures.catalogue.favorites = 1000;
    figures.catalogue.formats = {{QStringLiteral("jpg"), 1200, 1048576}};
    figures.catalogue.folders = {{QStringLiteral("/fotos/2024"), 3, 2048}};
    figures.cache_bytes = 2516582;
    figures.cache_files = 1500;
    figures.database_bytes = 4096;
    figures.volumes = {QStringLiteral("/ — unidade indisponível")};
    const QStringList lines = gallery::summary_text(figures).split('\n');
    const QStringList expected{
        "Imagens catalogadas: 12,345",
        "Espaço dos arquivos originais catalogados: 1.5 KiB",
        "Favoritas: 1,000",
        "Cache de miniaturas: 2.4 MiB (1,500 arquivos)",
        "Banco de dados local: 4.0 KiB",
        "",
        "Os originais não são duplicados pelo aplicativo.",
        "Totais refletem a última indexação; unidades desconectadas continuam contabilizadas.",
        "",
        "FORMATOS COM MAIOR USO",
        "JPG: 1.0 MiB · 1,200 arquivos",
        "",
        "PASTAS COM MAIOR USO (arquivos diretamente na pasta)",
        "2.0 KiB · 3 arquivos · /fotos/2024",
        "",
        "ARMAZENAMENTO DAS UNIDADES (todos os arquivos)",
        "/ — unidade indisponível",
    };
    EXPECT_EQ(lines, expected);
    // The last 22 characters are exactly the "unavailable drive" suffix, which volume_line returns
    // for a path that is on no mounted drive.
    EXPECT_EQ(gallery::volume_line(QStringLiteral("/sem/essa/unidade/")).right(22),
              QStringLiteral("— unidade indisponível"));
}

// Used space is the total minus the space free for the system, and free space is the part free for
// the user. In the first case that gives 200 − 70 = 130 used and 60 free, so the 10 GiB reserved
// for the system counts as neither.
TEST(LibraryFigures, UsedSpaceLeavesOutTheFreeBlocksKeptForTheSystem) {
    constexpr qint64 GIB = qint64(1) << 30;
    struct Case {
        gallery::VolumeSpace space;
        const char* line;
    };
    const Case cases[] = {
        // 5 % kept for the system: free for the system 70, for the user 60.
        {{200 * GIB, 70 * GIB, 60 * GIB},
         "/ — 130.0 GiB usados · 60.0 GiB livres · 200.0 GiB total"},
        {{4 * GIB, 4 * GIB, 4 * GIB}, "/ — 0.0 B usados · 4.0 GiB livres · 4.0 GiB total"},
        {{GIB, 0, 0}, "/ — 1.0 GiB usados · 0.0 B livres · 1.0 GiB total"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gallery::volume_text(QStringLiteral("/"), c.space), QString::fromUtf8(c.line));
}

// The 120 fake thumbnails, plus one stale icon in the model's cache, give the clear job something
// to delete. While it runs, the model is suspended and the button is disabled. Afterwards, the
// rows are kept and every card's thumbnail is requested again.
TEST_F(GalleryTest, ClearingTheCacheDeletesEveryThumbnailAndCardsAskAgain) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 3);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    for (int i = 0; i < 120; ++i) {
        QFile file(QDir(cache()).filePath(QStringLiteral("%1.png").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    g->model->icons.put(QStringLiteral("antiga"), QIcon());
    g->manage_library();
    LibraryManager& m = *g->manager;
    ASSERT_TRUE(wait_for([&] { return manager_idle(m); }));
    EXPECT_TRUE(m.summary->toPlainText().contains(QStringLiteral("(120 arquivos)")));
    // The generation is captured before the click so the test can prove it rises exactly once.
    const int generation = g->model->generation;
    QSignalSpy shown(&m, &LibraryManager::statusChanged);
    m.clear_button->click();
    EXPECT_TRUE(g->model->suspended);
    EXPECT_FALSE(m.clear_button->isEnabled());
    ASSERT_TRUE(wait_for([&] { return !m.working; }));
    // The first signal announces the job, and the second carries its result.
    ASSERT_GE(shown.count(), 2);
    const QString result = QStringLiteral(
        "120 miniaturas removidas · 0 falhas. As prévias serão recriadas ao navegar.");
    EXPECT_EQ(shown[1].first().toString(), result);
    // The figures that follow keep the result readable.
    ASSERT_TRUE(wait_for([&] { return m.summary->toPlainText().contains("(0 arquivos)"); }));
    // This short pause lets any later status update arrive, so the check below shows that the
    // figures refresh did not replace the result text.
    QTest::qWait(50);
    EXPECT_TRUE(m.status->text().startsWith(result)) << m.status->text().toStdString();
    EXPECT_FALSE(g->model->suspended);
    EXPECT_EQ(g->model->icons.size(), 0);
    EXPECT_EQ(g->model->generation, generation + 1) << "every card asks again";
    EXPECT_EQ(g->model->rowCount(), 3);
    EXPECT_TRUE(QDir(cache()).entryList({"*.png"}, QDir::Files).isEmpty());
    EXPECT_TRUE(m.clear_button->isEnabled());
}

// Page 1 is opened first, so the test can show that removing a source sends the gallery back to
// page 0. Only the catalogue rows go; the photos stay on disk.
TEST_F(GalleryTest, RemovingASourceForgetsItsRowsAndKeepsItsFiles) {
    const QStringList kept = make_photos(QStringLiteral("Pictures"), QStringLiteral("a"), 4);
    make_photos(QStringLiteral("Imagens"), QStringLiteral("b"), 2);
    catalogue({QStringLiteral("Pictures"), QStringLiteral("Imagens")});
    open_gallery();
    g->turn(1);
    ASSERT_TRUE(settled());
    g->manage_library();
    LibraryManager& m = *g->manager;
    ASSERT_TRUE(wait_for([&] { return manager_idle(m); }));
    ASSERT_EQ(m.sources->count(), 2);
    // The folder filter holds one more entry than there are sources, and after the removal it
    // loses exactly one.
    EXPECT_EQ(g->filters->folder->count(), 3);
    m.sources->setCurrentRow(
        m.sources->row(m.sources->findItems(home("Pictures"), Qt::MatchExactly).first()));
    QSignalSpy shown(&m, &LibraryManager::statusChanged);
    m.remove_button->click();
    ASSERT_TRUE(wait_for([&] { return !m.working; }));
    ASSERT_GE(shown.count(), 2);
    EXPECT_EQ(shown[0].first().toString(), QStringLiteral("Removendo registros da fonte…"));
    EXPECT_EQ(shown[1].first().toString(), QStringLiteral("Fonte removida: 4 registros retirados; "
                                                          "arquivos originais preservados."));
    ASSERT_TRUE(settled());
    EXPECT_EQ(g->page, 0);
    EXPECT_EQ(g->total, 2);
    EXPECT_EQ(g->filters->folder->count(), 2);
    EXPECT_EQ(m.sources->count(), 1);
    for (const QString& path : kept) EXPECT_TRUE(QFile::exists(path));
}

// Removes the source `root` through the manager and waits for the figures that follow.
void remove_through_manager(LibraryManager& m, const QString& root) {
    // The source is selected by exact path match, and exactly one item must match.
    ASSERT_TRUE(wait_for([&] { return manager_idle(m); }));
    const QList<QListWidgetItem*> found = m.sources->findItems(root, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << root.toStdString();
    m.sources->setCurrentItem(found.first());
    m.remove_button->click();
    // The job has ended only once the source list holds rows again. The refreshed figures then add
    // "Dados atualizados" to the status text.
    ASSERT_TRUE(wait_for([&] { return !m.working && m.sources->count() > 0; }));
    ASSERT_TRUE(wait_for([&] { return m.status->text().contains("Dados atualizados"); }));
}

// When the removed source is also the folder filter, the filter falls back to its first entry, and
// the remaining two photos are shown.
TEST_F(GalleryTest, RemovingTheSourceThatIsTheFolderFilterShowsTheRestAndTheResultStays) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("a"), 4);
    make_photos(QStringLiteral("Imagens"), QStringLiteral("b"), 2);
    catalogue({QStringLiteral("Pictures"), QStringLiteral("Imagens")});
    open_gallery();
    QComboBox* folder = g->filters->folder;
    folder->setCurrentIndex(folder->findData(home("Pictures")));
    ASSERT_TRUE(settled());
    ASSERT_EQ(g->total, 4);
    g->manage_library();
    LibraryManager& m = *g->manager;
    remove_through_manager(m, home("Pictures"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(folder->currentIndex(), 0);
    EXPECT_EQ(g->total, 2);
    EXPECT_EQ(g->model->rowCount(), 2);
    // The status starts with the removal result, even though the helper also waited for the
    // refreshed figures' text.
    EXPECT_TRUE(m.status->text().startsWith(
        QStringLiteral("Fonte removida: 4 registros retirados; arquivos originais preservados.")))
        << m.status->text().toStdString();
}

TEST_F(GalleryTest, RemovingAStoredDriveSourceLetsQueriesRunAgain) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("praia"), 2);
    catalogue({QStringLiteral("Pictures")});
    {
        // The library and its connection are scoped so they close before the gallery opens its
        // own. The extra root "/" is written directly into the table.
        library::Library library(database());
        library::Connection db = library.connect();
        db.execute("INSERT INTO roots(path) VALUES('/')");
    }
    // The first page is not awaited here: with the stored "/" root, the gallery flags its sources
    // for review. Removing that root clears the flag and lets a query run, so query_id rises above
    // zero.
    open_gallery(false);
    ASSERT_TRUE(wait_for([&] { return g->library != nullptr; }));
    ASSERT_TRUE(g->sources_need_review);
    g->manage_library();
    LibraryManager& m = *g->manager;
    remove_through_manager(m, QStringLiteral("/"));
    EXPECT_FALSE(g->sources_need_review);
    ASSERT_TRUE(settled());
    EXPECT_GT(g->query_id, 0);
    EXPECT_EQ(g->total, 2);
}

TEST_F(GalleryTest, ManagerJobsWaitForTheScan) {
    // 800 photos keep the scan running long enough for the checks that follow. No catalogue exists
    // yet, so the scan is the first to fill it.
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 800);
    open_gallery();
    g->manage_library();
    LibraryManager& m = *g->manager;
    ASSERT_TRUE(wait_for([&] { return manager_idle(m); }));
    g->start_scan({home("Pictures")}, true);
    ASSERT_TRUE(g->busy());
    EXPECT_FALSE(m.remove_button->isEnabled());
    EXPECT_FALSE(m.clear_button->isEnabled());
    EXPECT_FALSE(m.find_button->isEnabled());
    // Refreshing stays available during the scan; the remove, clear and find jobs do not.
    EXPECT_TRUE(m.refresh_button->isEnabled());
    // Calling clear_cache directly is refused too, so working never turns true.
    m.clear_cache();
    EXPECT_FALSE(m.working) << "refused while the scan runs";
    ASSERT_TRUE(settled(60000));
    EXPECT_TRUE(m.clear_button->isEnabled());
    EXPECT_TRUE(m.find_button->isEnabled());
    // Once the scan is done, the source list is refreshed and now holds the scanned folder.
    EXPECT_EQ(m.sources->count(), 1) << "refreshed after the scan";
}

TEST_F(GalleryTest, DuplicateSearchFindsIdenticalFiles) {
    // make_photos gives each file a different tail, so only the two copies of the first photo
    // match it, forming one group of three.
    const QStringList photos = make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 2);
    for (const QString& copy : {home("Pictures/copia1.jpg"), home("Pictures/copia2.jpg")})
        ASSERT_TRUE(QFile::copy(photos[0], copy));
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    g->manage_library();
    LibraryManager& m = *g->manager;
    ASSERT_TRUE(wait_for([&] { return manager_idle(m); }));
    m.find_button->click();
    ASSERT_TRUE(wait_for([&] { return !m.working && m.duplicates_dialog; }));
    EXPECT_EQ(m.status->text(),
              QStringLiteral("1 grupos de duplicatas encontrados. Nenhuma imagem foi excluída."));
    DuplicatesWindow& window = *m.duplicates_dialog;
    EXPECT_TRUE(
        window.heading->text().startsWith(QStringLiteral("Análise concluída: 1 grupos · ")));
    ASSERT_EQ(window.tree->topLevelItemCount(), 1);
    EXPECT_EQ(window.tree->topLevelItem(0)->text(0),
              QStringLiteral("Grupo 1 · 3 arquivos idênticos"));
    QString revealed;
    // The hook is replaced so that revealing records the path instead of opening a folder.
    g->reveal_in_folder = [&](const QString& path) { revealed = path; };
    window.tree->setCurrentItem(window.tree->topLevelItem(0));
    window.reveal_selected();
    // A group row has no path of its own, so revealing it leaves the hook uncalled.
    EXPECT_TRUE(revealed.isEmpty()) << "a group row is not a file";
}

TEST_F(GalleryTest, EveryWayOfClosingTheManagerCancelsTheSearch) {
    const QStringList photos = make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 1);
    // Forty identical copies keep the search busy long enough for the dialog to be closed while it
    // runs.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(QFile::copy(photos[0], home(QStringLiteral("Pictures/c%1.jpg").arg(i))));
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    g->manage_library();
    LibraryManager& m = *g->manager;
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"close", [&] { m.close(); }},
        {"Esc", [&] { QTest::keyClick(&m, Qt::Key_Escape); }},
        {"reject", [&] { m.reject(); }},
    };
    // Each way of closing is tried in turn on the same dialog, which is shown again at the start
    // of every round.
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        m.show();
        ASSERT_TRUE(wait_for([&] { return manager_idle(m); }));
        // The previous round's window is deleted, so the wait below is met only by the window this
        // round's cancelled search opens.
        if (m.duplicates_dialog) delete m.duplicates_dialog.data();
        m.find_duplicates();
        EXPECT_TRUE(m.cancel_button->isEnabled());
        close();
        EXPECT_FALSE(m.isVisible());
        ASSERT_TRUE(wait_for([&] { return !m.working && m.duplicates_dialog; }));
        EXPECT_TRUE(m.duplicates_dialog->heading->text().startsWith(
            QStringLiteral("Análise interrompida")));
        EXPECT_FALSE(m.cancel_button->isEnabled());
    }
}

library::DuplicateResult groups_of(const QList<int>& sizes) {
    library::DuplicateResult result;
    for (int g = 0; g < sizes.size(); ++g) {
        library::DuplicateGroup group;
        group.size = 1000 + g;
        for (int f = 0; f < sizes[g]; ++f)
            group.paths << QStringLiteral("/fotos/g%1/f%2.jpg").arg(g).arg(f);
        result.groups << group;
    }
    return result;
}

// There are 130 groups, the first with 250 files. Groups arrive fifty at a time, followed by a
// "load more" row: 51 rows, then 101, then 130 with no extra row. Files arrive a hundred at a
// time: 101 rows, then 201, then 250.
TEST(DuplicatesWindow, GroupsAndFilesArriveInSlices) {
    QList<int> sizes(130, 2);
    sizes[0] = 250;
    QString revealed;
    DuplicatesWindow window(groups_of(sizes), [&](const QString& p) { revealed = p; });
    QTreeWidget& tree = *window.tree;
    ASSERT_EQ(tree.topLevelItemCount(), 51);
    EXPECT_EQ(tree.topLevelItem(50)->text(0), QStringLiteral("Carregar mais grupos…"));
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("Grupo 1 · 250 arquivos idênticos"));
    EXPECT_EQ(tree.topLevelItem(0)->text(1), QStringLiteral("1000.0 B"));
    window.activate(tree.topLevelItem(50));
    ASSERT_EQ(tree.topLevelItemCount(), 101);
    EXPECT_EQ(tree.topLevelItem(50)->text(0), QStringLiteral("Grupo 51 · 2 arquivos idênticos"));
    window.activate(tree.topLevelItem(100));
    ASSERT_EQ(tree.topLevelItemCount(), 130) << "no row to load more at the end";

    QTreeWidgetItem* big = tree.topLevelItem(0);
    ASSERT_EQ(big->childCount(), 101);
    EXPECT_EQ(big->child(100)->text(0), QStringLiteral("Carregar mais arquivos…"));
    window.activate(big->child(100));
    ASSERT_EQ(big->childCount(), 201);
    window.activate(big->child(200));
    ASSERT_EQ(big->childCount(), 250);
    EXPECT_EQ(big->child(249)->text(0), QStringLiteral("/fotos/g0/f249.jpg"));

    // Activating a file row loads nothing more. Revealing the same row passes its path to the
    // hook.
    window.activate(big->child(3));  // a file row: nothing happens
    EXPECT_EQ(big->childCount(), 250);
    tree.setCurrentItem(big->child(3));
    window.reveal_selected();
    EXPECT_EQ(revealed, QStringLiteral("/fotos/g0/f3.jpg"));
}

TEST(DuplicatesWindow, HeadingOfTheResult) {
    // The summary shows 1234 groups as 1,234 and 1536 repeated bytes as 1.5 KiB, and it counts the
    // two errors as items left uncompared. A cancelled result changes only the opening words.
    library::DuplicateResult result = groups_of(QList<int>(1234, 2));
    result.redundant_bytes = 1536;
    result.errors = 2;
    EXPECT_EQ(DuplicatesWindow::summary(result),
              QStringLiteral("Análise concluída: 1,234 grupos · 1.5 KiB em cópias repetidas · 2 "
                             "itens sem comparação.\nNenhum arquivo foi excluído. Revise os "
                             "caminhos antes de organizar suas imagens."));
    result.cancelled = true;
    EXPECT_TRUE(
        DuplicatesWindow::summary(result).startsWith(QStringLiteral("Análise interrompida: ")));
}

}  // namespace
}  // namespace orvane::testing
