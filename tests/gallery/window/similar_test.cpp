// Similar photos in the library window: one photo's look-alikes in the grid, the search for every
// group from the library manager, and the review that keeps one photo of each group.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QThreadPool>
#include <atomic>

#include "gallery/filter_bar.h"
#include "gallery/gallery_model.h"
#include "gallery/keep_rule.h"
#include "gallery/library_manager.h"
#include "gallery/paging_bar.h"
#include "gallery/photo_facts.h"
#include "gallery/photo_grid.h"
#include "gallery/sharpness.h"
#include "gallery/similar_review.h"
#include "gallery/similar_search.h"
#include "gallery/similar_view.h"
#include "gallery/similarity_threshold.h"
#include "gallery_fixture.h"
#include "gallery_test_support.h"
#include "library/hash_index.h"
#include "library/library.h"
#include "support/made_up_scene.h"

namespace orvane::testing {
namespace {

using gallery::keeper_of;
using gallery::LibraryManager;
using gallery::PhotoFacts;
using gallery::SimilarReview;

// The same picture, softened: reduced to a quarter and brought back.
QImage blurred(const QImage& image) {
    // image.size() / 4 divides both sides, for example 640x480 to 160x120 and back to 640x480.
    // Fine detail is lost while the pixel count stays the same.
    return image.scaled(image.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Fills only the fields the keep-rule cases vary. mtime defaults to 0 where it plays no part.
PhotoFacts photo(const char* path, QSize dimensions, double sharpness, const char* date,
                 qint64 mtime = 0) {
    PhotoFacts facts;
    facts.path = QString::fromLatin1(path);
    facts.dimensions = dimensions;
    facts.sharpness = sharpness;
    facts.date = QString::fromLatin1(date);
    facts.mtime_ns = mtime;
    return facts;
}

// Order traced by the cases: pixel count first (1600x1200 is 1,920,000 against 800x600's 480,000,
// despite sharpness 900 against 100). 800x600 and 600x800 tie at 480,000, so sharpness decides.
// Then the date, then mtime, then the path. Unknown dimensions or sharpness (-1) lose. One photo
// gives 0 and an empty group gives -1.
TEST(KeepRule, MostPixelsThenSharpestThenOldest) {
    struct Case {
        const char* what;
        QList<PhotoFacts> group;
        int keeper;
    };
    // In "all alike" the expected index 1 is "/a.jpg": a full tie goes to the path that sorts
    // first, not the first position. In "middle of three", sharpness 50 beats 40 although c is
    // older.
    const Case cases[] = {
        {"more pixels beat a sharper, older copy",
         {photo("/a.jpg", {800, 600}, 900, "2020-01-01"),
          photo("/b.jpg", {1600, 1200}, 100, "2024-01-01")},
         1},
        {"same pixels: the sharper, though newer",
         {photo("/a.jpg", {800, 600}, 100, "2020-01-01"),
          photo("/b.jpg", {600, 800}, 300, "2024-01-01")},
         1},
        {"same pixels and sharpness: the older date",
         {photo("/a.jpg", {800, 600}, 100, "2024-01-01"),
          photo("/b.jpg", {800, 600}, 100, "2019-05-04")},
         1},
        {"same date: the earlier modification",
         {photo("/a.jpg", {800, 600}, 100, "2024-01-01", 500),
          photo("/b.jpg", {800, 600}, 100, "2024-01-01", 200)},
         1},
        {"a dated photo beats an undated one",
         {photo("/a.jpg", {800, 600}, 100, "", 1), photo("/b.jpg", {800, 600}, 100, "2024-01-01")},
         1},
        {"unknown dimensions lose to known ones",
         {photo("/a.jpg", {}, 900, "2001-01-01"), photo("/b.jpg", {64, 48}, 10, "2024-01-01")},
         1},
        {"unknown sharpness loses",
         {photo("/a.jpg", {800, 600}, -1, "2001-01-01"),
          photo("/b.jpg", {800, 600}, 0, "2024-01-01")},
         1},
        {"all alike: the first path",
         {photo("/b.jpg", {800, 600}, 100, "2024-01-01"),
          photo("/a.jpg", {800, 600}, 100, "2024-01-01")},
         1},
        {"the best in the middle of three",
         {photo("/a.jpg", {640, 480}, 100, "2024-01-01"),
          photo("/b.jpg", {4000, 3000}, 50, "2024-01-01"),
          photo("/c.jpg", {4000, 3000}, 40, "2020-01-01")},
         1},
        {"one photo", {photo("/a.jpg", {10, 10}, 1, "")}, 0},
        {"no photo", {}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(keeper_of(c.group), c.keeper) << c.what;
}

TEST(Sharpness, ABlurredCopyScoresLowerThanItsPicture) {
    const QImage picture = made_up_scene(3);
    // The blurred copy must score less than half its picture, not just lower.
    EXPECT_GT(gallery::laplacian_variance(picture),
              2 * gallery::laplacian_variance(blurred(picture)));
    QImage flat(40, 30, QImage::Format_RGB32);
    flat.fill(Qt::gray);
    // A uniform image has no edges, so its variance is exactly 0.
    EXPECT_EQ(gallery::laplacian_variance(flat), 0);
    // A 2x2 image and a null image both score below zero, the same sign the keep rule's "unknown
    // sharpness" case uses.
    EXPECT_LT(gallery::laplacian_variance(QImage(2, 2, QImage::Format_RGB32)), 0);
    EXPECT_LT(gallery::laplacian_variance(QImage()), 0);
}

// A library of planted near-duplicates: scene 1 as taken, halved and softened, and two other
// scenes alone.
class SimilarTest : public GalleryTest {
  protected:
    // Five photos: the original, a 240x180 copy, a blurred copy with the original's size, and
    // scenes 2 and 5. Scene 1's three versions are the one expected group.
    void SetUp() override {
        GalleryTest::SetUp();
        const QString folder = home(QStringLiteral("Pictures"));
        ASSERT_TRUE(QDir().mkpath(folder));
        original = folder + QStringLiteral("/praia.jpg");
        half = folder + QStringLiteral("/praia_menor.jpg");
        soft = folder + QStringLiteral("/praia_borrada.jpg");
        ASSERT_TRUE(made_up_scene(1).save(original, "JPEG", 90));
        ASSERT_TRUE(made_up_scene(1)
                        .scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .save(half, "JPEG", 85));
        ASSERT_TRUE(blurred(made_up_scene(1)).save(soft, "JPEG", 90));
        for (int seed : {2, 5})
            ASSERT_TRUE(made_up_scene(seed).save(folder + QStringLiteral("/outra_%1.jpg").arg(seed),
                                                 "JPEG", 90));
        catalogue({QStringLiteral("Pictures")});
    }

    // The gallery with thumbnails made from the files, so that sharpness can be measured.
    void open() {
        open_gallery();
        // Thumbnails come from the real file scaled to the requested size, so they keep the detail
        // sharpness is measured on. This applies to thumbnails made after open_gallery returns.
        g->model->maker = [](const QString& path, int size) {
            return QImage(path).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        };
    }

    gallery::ReviewServices services() const {
        // Copies the window's catalogue, pool, cache and maker so a SimilarReview can be built
        // directly. confirm and catalogue_changed stay unset for the test to fill.
        gallery::ReviewServices s;
        s.catalogue = g->library;
        s.pool = g->pool;
        s.cache = g->model->cache;
        s.maker = g->model->maker;
        return s;
    }

    QStringList grid_paths() const {
        QStringList paths;
        for (const auto& row : g->model->rows)
            paths << row.value(QStringLiteral("path")).toString();
        return paths;
    }

    QString original, half, soft;
};

TEST_F(SimilarTest, OnePhotosLookAlikesFillTheGridUntilTheWayBack) {
    open();
    ASSERT_EQ(g->model->rows.size(), 5);
    // The grid goes from 5 rows to the photo and its two look-alikes. The banner counts only the 2
    // others.
    g->show_similar(original);
    ASSERT_TRUE(wait_for([&] { return g->model->rows.size() == 3; }));
    const QStringList shown = grid_paths();
    EXPECT_EQ(shown.first(), original) << "the photo itself comes first";
    EXPECT_TRUE(shown.contains(half) && shown.contains(soft));
    EXPECT_TRUE(g->similar->active());
    EXPECT_FALSE(g->similar->isHidden());
    EXPECT_EQ(g->similar->text->text(),
              QStringLiteral("Fotos parecidas com “praia.jpg”: 2, da mais parecida à menos."));

    // A change in the catalogue (a favourite) looks the photo up again instead of leaving.
    g->view->setCurrentIndex(g->model->index(0));
    g->toggle_favorite();
    ASSERT_TRUE(wait_for([&] {
        return !g->model->rows.isEmpty() &&
               g->model->rows[0].value(QStringLiteral("favorite")).toInt() == 1;
    }));
    EXPECT_EQ(g->model->rows.size(), 3);
    EXPECT_TRUE(g->similar->active());

    g->similar->back_button->click();
    ASSERT_TRUE(wait_for([&] { return g->model->rows.size() == 5; }));
    EXPECT_FALSE(g->similar->active());
    EXPECT_TRUE(g->similar->isHidden());

    // A photo alone, and one outside the library, say so.
    g->show_similar(home(QStringLiteral("Pictures/outra_2.jpg")));
    ASSERT_TRUE(wait_for([&] { return g->model->rows.size() == 1; }));
    EXPECT_TRUE(g->similar->text->text().startsWith(
        QStringLiteral("Nenhuma foto parecida com “outra_2.jpg” na biblioteca")));
    // The scratch file is not catalogued, so the grid is empty and the banner says so.
    g->show_similar(scratch.filePath(QStringLiteral("modelo.jpg")));
    ASSERT_TRUE(wait_for([&] { return g->model->rows.isEmpty(); }));
    EXPECT_TRUE(g->similar->text->text().contains(QStringLiteral("não está na biblioteca")));
    // A filter of the user's ends the view.
    g->filters->favorites->setChecked(true);
    // One row because the original was made a favourite above.
    ASSERT_TRUE(wait_for([&] { return g->model->rows.size() == 1; }));
    EXPECT_FALSE(g->similar->active());
}

// The banner's threshold: every move looks the photo up again under the new threshold; moves
// made while the pool is busy end in the answer to the last of them.
TEST_F(SimilarTest, MovingTheThresholdLooksThePhotoUpAgain) {
    // A copy cropped by a twentieth differs in a few bits, the halved and softened ones in none.
    const QImage scene = made_up_scene(1);
    const QString cropped = home(QStringLiteral("Pictures/praia_recortada.jpg"));
    // Each side loses a fortieth, a twentieth of each dimension in all. For a 640-pixel width that
    // is 16 pixels per side, leaving 608.
    ASSERT_TRUE(scene
                    .copy(scene.rect().adjusted(scene.width() / 40, scene.height() / 40,
                                                -scene.width() / 40, -scene.height() / 40))
                    .save(cropped, "JPEG", 90));
    catalogue({QStringLiteral("Pictures")});
    open();
    // At MAX_DISTANCE every copy is returned, nearest first. The cropped one must come last and
    // still fall within the default threshold, so it shows at first (4 rows).
    const auto near = g->library->similar_to(original, library::HashIndex::MAX_DISTANCE);
    ASSERT_EQ(near.size(), 3u);
    ASSERT_EQ(near[2].path, cropped);
    const int apart = near[2].distance;
    ASSERT_GT(apart, near[1].distance) << "the fixture needs the cropped copy farther";
    ASSERT_LE(apart, gallery::DEFAULT_SIMILAR_DISTANCE);

    g->show_similar(original);
    ASSERT_TRUE(wait_for([&] { return g->model->rows.size() == 4; }));
    gallery::SimilarityThreshold& threshold = *g->similar->threshold;
    EXPECT_EQ(threshold.value(), gallery::DEFAULT_SIMILAR_DISTANCE);
    struct Step {
        int bits;
        qsizetype rows;  // the photo and its copies within the threshold
    };
    // apart - 1 drops the cropped copy (3 rows) and apart brings it back (4). near[1].distance,
    // which the assertion above keeps below apart, drops it again.
    const Step steps[] = {{apart - 1, 3}, {apart, 4}, {near[1].distance, 3}};
    for (const Step& step : steps) {
        threshold.set_value(step.bits);
        ASSERT_TRUE(wait_for([&] { return g->model->rows.size() == step.rows; })) << step.bits;
        EXPECT_EQ(grid_paths().first(), original) << step.bits;
        EXPECT_EQ(grid_paths().contains(cropped), step.bits >= apart) << step.bits;
    }

    // Both pool threads held: the moves queue up, and only the last one's answer is shown.
    std::atomic<bool> release{false};
    // Two tasks spin until release, so they occupy both pool threads and the lookups for the moves
    // below cannot start yet.
    for (int i = 0; i < 2; ++i)
        g->pool->start([&release] {
            while (!release) QThread::msleep(2);
        });
    // Four moves queue up. Only the last, apart - 1, may decide the final grid.
    for (int bits : {apart, 0, library::HashIndex::MAX_DISTANCE, apart - 1})
        threshold.set_value(bits);
    release = true;
    // The banner shows either the threshold in bits or the plain count of 2, so both forms are
    // accepted for apart - 1.
    ASSERT_TRUE(wait_for([&] {
        return g->similar->text->text().contains(QStringLiteral("até %1 bits").arg(apart - 1)) ||
               g->similar->text->text().endsWith(QStringLiteral(": 2, da mais parecida à menos."));
    }));
    // Three rows without the cropped copy: the answers for apart, 0 and MAX_DISTANCE are not what
    // remains.
    EXPECT_EQ(g->model->rows.size(), 3);
    EXPECT_FALSE(grid_paths().contains(cropped));
    // The threshold stays where the user left it for the next photo.
    g->show_similar(cropped);
    ASSERT_TRUE(
        wait_for([&] { return !g->model->rows.isEmpty() && grid_paths().first() == cropped; }));
    // The threshold is kept across photos. The cropped photo is looked up under apart - 1.
    EXPECT_EQ(threshold.value(), apart - 1);
}

TEST_F(SimilarTest, TheSearchReportsProgressAndTheReviewMarksTheBestOfEachGroup) {
    open();
    g->manage_library();
    LibraryManager& m = *g->manager;
    // Opening the manager starts its own work, which must finish before the search can be started.
    ASSERT_TRUE(wait_for([&] { return !m.working; }));
    gallery::SimilarSearch& search = *m.similar;
    EXPECT_EQ(search.threshold->value(), gallery::DEFAULT_SIMILAR_DISTANCE);
    // Each progressed signal carries the parts done in argument 0 and the total in argument 1.
    QSignalSpy progress(&search, &gallery::SimilarSearch::progressed);
    QStringList statuses;
    QObject::connect(&m, &LibraryManager::statusChanged,
                     [&](const QString& text) { statuses << text; });
    search.find_button->click();
    // The manager counts as working during the search, which disables its other actions such as
    // find_button.
    EXPECT_TRUE(m.working) << "no scan starts while the search runs";
    EXPECT_TRUE(search.cancel_button->isEnabled());
    EXPECT_FALSE(m.find_button->isEnabled());
    ASSERT_TRUE(wait_for([&] { return !search.running && search.review; }));
    ASSERT_GE(progress.size(), 1);
    const QList<QVariant> last = progress.last();
    EXPECT_GT(last[1].toLongLong(), 0);
    EXPECT_EQ(last[0].toLongLong(), last[1].toLongLong()) << "the last report is the whole";
    EXPECT_TRUE(
        statuses.contains(QStringLiteral("Comparando impressões: 262,144/262,144 partes…")));
    // Only the three versions of scene 1 group together. The search itself changes no file.
    EXPECT_EQ(m.status->text(), QStringLiteral("Busca concluída: 1 grupos de fotos parecidas. "
                                               "Nenhuma foto foi alterada."));
    EXPECT_FALSE(m.working);
    EXPECT_TRUE(m.find_button->isEnabled());

    SimilarReview& review = *search.review;
    EXPECT_TRUE(review.heading->text().startsWith(QStringLiteral(
        "Análise concluída: 1 grupos de fotos parecidas entre 5 fotos comparadas (até 10 bits")));
    // The review loads facts in the background. loading clears once thumbnails and dimensions are
    // filled.
    ASSERT_TRUE(wait_for([&] { return !review.loading && review.shown.size() == 1; }));
    const auto& group = review.shown[0];
    ASSERT_EQ(group.size(), 3);
    QStringList kept;
    for (const auto& card : group) {
        if (card.keep->isChecked()) kept << card.facts.path;
        EXPECT_FALSE(card.facts.thumbnail.isNull()) << card.facts.path.toStdString();
        EXPECT_FALSE(card.facts.dimensions.isEmpty()) << card.facts.path.toStdString();
    }
    // The soft copy has as many pixels as the original; sharpness tells them apart.
    EXPECT_EQ(kept, QStringList{original});
    EXPECT_EQ(review.photos_to_trash().size(), 2);

    // A group left without a mark is never sent away whole.
    for (const auto& card : group) card.keep->setChecked(false);
    EXPECT_TRUE(review.photos_to_trash().isEmpty());
    EXPECT_FALSE(review.trash_button->isEnabled());
}

// The manager's search within the gallery's filters: only the photos they keep are grouped.
TEST_F(SimilarTest, TheGroupSearchCanKeepToTheGallerysFilters) {
    open();
    // "praia_" matches praia_menor and praia_borrada but not praia.jpg, so the gallery keeps 2
    // rows.
    g->filters->search->setText(QStringLiteral("praia_"));
    ASSERT_TRUE(wait_for([&] { return g->model->rows.size() == 2; }));
    g->manage_library();
    LibraryManager& m = *g->manager;
    ASSERT_TRUE(wait_for([&] { return !m.working; }));
    gallery::SimilarSearch& search = *m.similar;
    struct Case {
        int scope;
        QStringList group;
        const char* status;
    };
    // Scope 1 groups only what the gallery's filters keep (the two copies). Scope 0 groups the
    // whole library (all three).
    const Case cases[] = {
        {1, {soft, half}, "Busca concluída nos filtros da galeria: 1 grupos"},
        {0, {soft, half, original}, "Busca concluída: 1 grupos"},
    };
    for (const Case& c : cases) {
        search.scope->setCurrentIndex(c.scope);
        search.find_button->click();
        ASSERT_TRUE(wait_for([&] { return !search.running && search.review; })) << c.scope;
        EXPECT_TRUE(m.status->text().startsWith(QString::fromUtf8(c.status))) << c.scope;
        SimilarReview& review = *search.review;
        ASSERT_TRUE(wait_for([&] { return !review.loading && review.shown.size() == 1; }))
            << c.scope;
        QStringList paths;
        for (const auto& card : review.shown[0]) paths << card.facts.path;
        // Both lists are sorted, so only membership is compared and card order does not matter.
        paths.sort();
        QStringList expected = c.group;
        expected.sort();
        EXPECT_EQ(paths, expected) << c.scope;
        // The review is closed before the next case so that case's wait sees its own new review.
        review.close();
    }
}

TEST_F(SimilarTest, EveryWayOfClosingTheManagerCancelsTheSearch) {
    open();
    g->manage_library();
    LibraryManager& m = *g->manager;
    ASSERT_TRUE(wait_for([&] { return !m.working; }));
    // Each way of leaving the window must end a running search as interrupted.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"close", [&] { m.close(); }},
        {"Esc (reject)", [&] { m.reject(); }},
        {"hide", [&] { m.hide(); }},
    };
    for (const auto& [what, close] : ways) {
        m.show();
        // Both pool threads are held, so the search waits its turn until the window is gone.
        std::atomic<bool> release{false};
        for (int i = 0; i < 2; ++i)
            g->pool->start([&release] {
                while (!release) QThread::msleep(2);
            });
        // Started directly while the pool is held, so the search is still running when the window
        // closes.
        m.similar->start();
        ASSERT_TRUE(m.similar->running) << what;
        close();
        release = true;
        // Once the pool is freed the search ends and still produces a review, headed as
        // interrupted, and the manager stops working.
        ASSERT_TRUE(wait_for([&] { return !m.similar->running && m.similar->review; })) << what;
        EXPECT_TRUE(
            m.similar->review->heading->text().startsWith(QStringLiteral("Análise interrompida")))
            << what;
        EXPECT_TRUE(m.status->text().startsWith(QStringLiteral("Busca interrompida: "))) << what;
        EXPECT_FALSE(m.working) << what;
        m.similar->review->close();
    }
}

TEST_F(SimilarTest, TheTrashBatchGoesOnPastAFailureAndTheCatalogueForgetsWhatWent) {
    open();
    const QString folder = home(QStringLiteral("Pictures"));
    const QStringList others{half, folder + QStringLiteral("/outra_2.jpg"), soft};
    library::SimilarResult result;
    // A result built by hand. The review takes the group as given, even with outra_2 inside it.
    result.groups.push_back({{original, half, folder + QStringLiteral("/outra_2.jpg"), soft}, 1});
    result.compared = 5;
    QStringList questions;
    gallery::ReviewServices s = services();
    s.confirm = [&](QWidget*, const QString& question) {
        questions << question;
        return true;
    };
    int changed = 0;
    s.catalogue_changed = [&] { ++changed; };
    SimilarReview review(result, 10, s, g.get());
    ASSERT_TRUE(wait_for([&] { return !review.loading && review.shown.size() == 1; }));
    ASSERT_EQ(review.shown[0].size(), 4);
    // Keeping only the original leaves the other three to trash, in group order.
    for (const auto& card : review.shown[0]) card.keep->setChecked(card.facts.path == original);
    ASSERT_EQ(review.photos_to_trash(), others);

    // The middle one vanishes before the batch: the ones after it still go.
    ASSERT_TRUE(QFile::remove(others[1]));
    // The spy's name hides the fixture's settled() inside this test.
    QSignalSpy settled(&review, &SimilarReview::settled);
    review.trash_others();
    ASSERT_TRUE(wait_for([&] { return !review.trashing; }));
    EXPECT_EQ(questions, QStringList{QStringLiteral("Mandar 3 fotos desmarcadas para a lixeira?")});
    EXPECT_EQ(review.status->text(),
              QStringLiteral("2 fotos enviadas para a lixeira. 1 não puderam ir e continuam no "
                             "lugar:\n• outra_2.jpg — o arquivo não existe mais"));
    // The trash folder under the test home follows the freedesktop trash layout, where trashed
    // files land in files/.
    const QString trash = home(QStringLiteral(".local/share/Trash/files/"));
    for (const QString& path : {half, soft}) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        EXPECT_TRUE(QFile::exists(trash + QFileInfo(path).fileName())) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(original));
    // Only the rows of the files that went are forgotten.
    QStringList rows;
    // half and soft went to the trash and lose their rows. outra_2 could not go and keeps its row,
    // even though its file is gone.
    for (const auto& row : g->library->rows_of({original, half, others[1], soft}))
        rows << row.value(QStringLiteral("path")).toString();
    EXPECT_EQ(rows, (QStringList{original, others[1]}));
    // The catalogue-changed callback runs once for the whole batch, not once per file.
    EXPECT_EQ(changed, 1);
    // The cards of trashed photos leave the group, leaving the original and the one that failed.
    ASSERT_EQ(review.shown[0].size(), 2);
    EXPECT_EQ(review.shown[0][1].facts.path, others[1]);
    // The trash button is never enabled while there is nothing to trash.
    EXPECT_FALSE(review.trash_button->isEnabled() && review.photos_to_trash().isEmpty());

    // Saying no to the question sends nothing.
    s.confirm = [](QWidget*, const QString&) { return false; };
    // The same result under a confirm that always refuses: the batch never starts and nothing
    // leaves.
    SimilarReview declined(result, 10, s, g.get());
    ASSERT_TRUE(wait_for([&] { return !declined.loading && !declined.shown.isEmpty(); }));
    declined.trash_others();
    EXPECT_FALSE(declined.trashing);
    EXPECT_TRUE(QFile::exists(original));
}

}  // namespace
}  // namespace orvane::testing
