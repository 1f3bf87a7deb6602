/*
 * Drives the gallery window's scan controls through refused roots, a full scan, cancellation, a
 * vanished folder, a corrupted catalogue and a locked one. After each action it checks the status
 * text, the busy flag and the scan buttons. Each test makes photos under home(), sometimes
 * catalogues them, opens the gallery and waits for it to settle before asserting. What was written
 * is read back through a separate library::Library on database(), so the window's figures are
 * compared with the file itself. The lock tests keep a library::Connection inside an exclusive
 * transaction, which blocks the window's own connection until that holder is reset.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>

#include "gallery/gallery_model.h"
#include "gallery/paging_bar.h"
#include "gallery/scan_control.h"
#include "gallery_fixture.h"
#include "gallery_test_support.h"
#include "library/library.h"

namespace orvane::testing {
namespace {

// Opens a new Library on each call, so the count is what another connection can already see in the
// file, not what the window keeps in memory.
qint64 rows_in(const QString& database) {
    return library::Library(database).statistics().files;
}

// The state every finished scan must leave, whatever its outcome: not busy, the add, choose and
// refresh buttons enabled again, and cancel disabled.
void expect_buttons_back(gallery::Gallery& g) {
    EXPECT_FALSE(g.busy());
    EXPECT_TRUE(g.scan->add_button->isEnabled());
    EXPECT_TRUE(g.scan->choose_button->isEnabled());
    EXPECT_TRUE(g.scan->refresh_button->isEnabled());
    EXPECT_FALSE(g.scan->cancel_button->isEnabled());
}

// All refusals run on one window. An empty list asks for a folder first, and "/" is refused as a
// whole drive both alone and next to an ordinary folder.
TEST_F(GalleryTest, RefusedScansChangeOnlyTheStatus) {
    open_gallery();
    const struct {
        QStringList roots;
        const char* status;
    } cases[] = {
        {{}, "Adicione uma pasta primeiro."},
        {{QStringLiteral("/")},
         "Escolha uma pasta de fotos, não uma unidade inteira ou pasta de programas."},
        {{QStringLiteral("/home/x/Fotos"), QStringLiteral("/")},
         "Escolha uma pasta de fotos, não uma unidade inteira ou pasta de programas."},
    };
    for (const auto& c : cases) {
        g->start_scan(c.roots, true);
        EXPECT_FALSE(g->busy());
        EXPECT_EQ(status().toStdString(), c.status);
    }
    // Read through a separate Library: no refused request may store a root, not even the
    // acceptable "/home/x/Fotos" of the third case.
    EXPECT_TRUE(library::Library(database()).roots().isEmpty());
}

TEST_F(GalleryTest, ScanReportsProgressAndCompletion) {
    // 1200 photos fill four pages ("1/4" below), so a page holds between 300 and 399 rows:
    // ceil(1200/300) is 4, and ceil(1200/400) would be 3.
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 1200);
    open_gallery();
    // The same folder twice, in two spellings: scanned once.
    g->start_scan({home("Pictures"), home("Pictures/../Pictures/")}, true);
    // These hold right after start_scan returns, so the scan runs while the window stays
    // responsive.
    EXPECT_TRUE(g->busy());
    EXPECT_FALSE(g->scan->add_button->isEnabled());
    EXPECT_TRUE(g->scan->cancel_button->isEnabled());
    EXPECT_EQ(status(), QStringLiteral("Localizando imagens em segundo plano…"));
    ASSERT_TRUE(settled(60000));
    expect_buttons_back(*g);
    // The count is printed with a thousands separator in both the status and the paging bar.
    EXPECT_EQ(status(), QStringLiteral("Varredura concluída: 1,200 imagens · 0 itens sem acesso."));
    EXPECT_EQ(g->total, 1200);
    EXPECT_EQ(g->paging->count->text(), QStringLiteral("1,200 imagens · 1/4"));
    // Both spellings are stored as one root, in the plain form without ".." or the trailing slash.
    EXPECT_EQ(library::Library(database()).roots(), QStringList{home("Pictures")});
}

TEST_F(GalleryTest, CancelledScanSaysSoAndKeepsWhatItWrote) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 600);
    open_gallery();
    g->start_scan({home("Pictures")}, true);
    // Cancel comes at once. The test does not require any rows to exist, only that total and the
    // file agree afterwards.
    g->scan->cancel_button->click();
    ASSERT_TRUE(settled(60000));
    expect_buttons_back(*g);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Varredura cancelada: ")))
        << status().toStdString();
    // Whatever the scan committed before the cancel stays and is counted by the window.
    EXPECT_EQ(g->total, rows_in(database()));
}

TEST_F(GalleryTest, VanishedSourceEndsWithItsErrorAndKeepsTheRows) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 5);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    ASSERT_EQ(g->total, 5);
    // The drive holding the folder was unplugged.
    ASSERT_TRUE(QDir().rename(home("Pictures"), home("desligado")));
    // Refresh rescans the stored root, which no longer exists. It counts as one inaccessible item,
    // and none of the five rows are dropped.
    g->scan->refresh_button->click();
    ASSERT_TRUE(settled(30000));
    expect_buttons_back(*g);
    EXPECT_EQ(status(), QStringLiteral("Varredura concluída: 0 imagens · 1 itens sem acesso."));
    EXPECT_EQ(g->total, 5);
    // The first row still points at the old path, so opening it gives the reconnect message
    // instead of an error about a missing file.
    g->open_current(g->model->index(0));
    EXPECT_EQ(status(), QStringLiteral(
                            "Arquivo indisponível. Reconecte a unidade ou atualize a biblioteca."));
}

TEST_F(GalleryTest, FailedScanShowsTheErrorAfterTheButtonsComeBack) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 3);
    open_gallery();
    // The catalogue file is overwritten by something else while the window is open.
    for (const char* side : {"", "-wal", "-shm"}) QFile::remove(database() + side);
    // 4096 bytes of 'x' replace the catalogue, with its -wal and -shm side files removed, so
    // SQLite reports "not a database" on the next access.
    QFile file(database());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    g->start_scan({home("Pictures")}, true);
    // The buttons are checked as soon as busy clears and before settled(). The failure message may
    // still be arriving, but the controls must already be usable.
    ASSERT_TRUE(wait_for([&] { return !g->busy(); }));
    expect_buttons_back(*g);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Falha na varredura: ")))
        << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("not a database"))) << status().toStdString();
}

TEST_F(GalleryTest, CatalogueThatIsNotADatabaseLeavesAClearStatus) {
    QFile file(database());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("isto não é um banco de dados").repeated(200));
    file.close();
    // With false, open_gallery returns before the catalogue is open. The wait_for below depends on
    // that.
    open_gallery(false);
    EXPECT_TRUE(wait_for([&] {
        return status().startsWith(QStringLiteral("Não foi possível abrir a biblioteca: "));
    })) << status().toStdString();
    // A catalogue that failed to open leaves no library object.
    EXPECT_FALSE(g->library);
    const QString opened = status();
    g->show();
    QTest::qWait(400);  // the first-show import finds nothing to do
    // start_scan, manage_library and reset_query have no library to work on. Each must start
    // nothing and keep the open failure as the status.
    g->start_scan({home("Pictures")}, true);
    EXPECT_FALSE(g->busy());
    EXPECT_EQ(status(), opened);
    g->manage_library();
    g->reset_query();
    EXPECT_EQ(status(), opened);
}

TEST_F(GalleryTest, LockedCatalogueFailsTheQueryWithItsReason) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 2);
    catalogue({QStringLiteral("Pictures")});
    open_gallery();
    // Another process holds the catalogue exclusively (as a crashed tool might).
    library::Connection holder(database(), 0);
    holder.execute("PRAGMA locking_mode=EXCLUSIVE");
    holder.execute("BEGIN EXCLUSIVE");
    holder.execute("UPDATE images SET favorite=favorite");
    // The page query fails against the lock with "locked" in its reason, while the two rows
    // already loaded stay in the model.
    g->reset_query();
    ASSERT_TRUE(settled(40000));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Não foi possível consultar a biblioteca: ")))
        << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("locked"))) << status().toStdString();
    EXPECT_EQ(g->model->rowCount(), 2) << "the previous page stays";
}

// Another process holds the catalogue exclusively while it is alive.
std::unique_ptr<library::Connection> lock_catalogue(const QString& database) {
    // Returned in a unique_ptr so the caller releases the lock exactly when it resets the pointer.
    auto holder = std::make_unique<library::Connection>(database, 0);
    holder->execute("PRAGMA locking_mode=EXCLUSIVE");
    holder->execute("BEGIN EXCLUSIVE");
    holder->execute("UPDATE images SET favorite=favorite");
    return holder;
}

TEST_F(GalleryTest, CatalogueLockedWhileTheWindowIsBuilt) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 2);
    catalogue({QStringLiteral("Pictures")});
    std::unique_ptr<library::Connection> holder = lock_catalogue(database());
    // The window is there at once and says what it waits for; the first-show import waits too.
    open_gallery(false);
    EXPECT_FALSE(g->library);
    EXPECT_EQ(status(), QStringLiteral("Abrindo a biblioteca…"));
    g->show();
    // The lock outlasts the catalogue's patience: the status says why.
    ASSERT_TRUE(wait_for(
        [&] {
            return status().startsWith(QStringLiteral("Não foi possível abrir a biblioteca: "));
        },
        90000))
        << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("locked"))) << status().toStdString();
    EXPECT_FALSE(g->library);
    // Once the open has given up the window is idle, so the refresh button below can act.
    EXPECT_FALSE(g->busy());
    // Once the other process lets go, "Atualizar" opens it; the waiting import then scans.
    holder.reset();
    // Refresh retries the open, and the first-show import that was waiting then scans the two
    // catalogued photos.
    g->scan->refresh_button->click();
    ASSERT_TRUE(wait_for([&] { return g->library != nullptr; }, 30000));
    ASSERT_TRUE(settled(30000));
    EXPECT_EQ(status(), QStringLiteral("Varredura concluída: 2 imagens · 0 itens sem acesso."));
    EXPECT_EQ(g->total, 2);
}

TEST_F(GalleryTest, ScanAskedForWhileTheCatalogueOpensWaitsForIt) {
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 3);
    catalogue({QStringLiteral("Pictures")});
    std::unique_ptr<library::Connection> holder = lock_catalogue(database());
    open_gallery(false);
    // This scan is asked for before any library exists. It is accepted as busy and waits for the
    // open, and the lock is released 300 ms later.
    g->start_scan({home("Pictures")});
    EXPECT_TRUE(g->busy());
    EXPECT_EQ(status(), QStringLiteral("Localizando imagens em segundo plano…"));
    QTest::qWait(300);
    holder.reset();
    ASSERT_TRUE(settled(60000));
    ASSERT_TRUE(g->library);
    expect_buttons_back(*g);
    EXPECT_EQ(status(), QStringLiteral("Varredura concluída: 3 imagens · 0 itens sem acesso."));
    EXPECT_EQ(g->total, 3);
}

TEST_F(GalleryTest, ShutdownDuringAScanLosesNoCommittedRow) {
    // 3000 photos keep the scan running long enough for rows to appear before shutdown.
    make_photos(QStringLiteral("Pictures"), QStringLiteral("f"), 3000);
    open_gallery();
    g->start_scan({home("Pictures")}, true);
    // Waits only until some row is visible to another connection, so shutdown lands in the middle
    // of the scan.
    ASSERT_TRUE(wait_for([&] { return rows_in(database()) > 0; }, 60000));
    g->shutdown();
    EXPECT_TRUE(g->closing);
    const qint64 kept = rows_in(database());
    EXPECT_GT(kept, 0);
    // Late results are ignored: nothing changes after the pools stopped.
    const int queries = g->query_id;
    g->load();
    EXPECT_EQ(g->query_id, queries);
    // The rows written so far stay; a later scan completes the rest.
    library::Library library(database());
    // kept was counted after shutdown, and no row is lost after that count.
    EXPECT_GE(library.statistics().files, kept);
    library.scan({home("Pictures")});
    // Exactly 3000 after rescanning the same root, so the partial run left no duplicates and
    // nothing that stops the scan from completing.
    EXPECT_EQ(library.statistics().files, 3000);
}

}  // namespace
}  // namespace orvane::testing
