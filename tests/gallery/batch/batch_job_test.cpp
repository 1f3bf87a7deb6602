// A batch over many photos: it goes on past the ones that fail, names each failure with its
// reason, stops when cancelled, and the catalogue follows what was done.
#include <QHash>
#include <QTemporaryDir>

#include "batch_files.h"
#include "decoders/codec_module.h"
#include "gallery/batch_job.h"
#include "gallery/batch_report.h"
#include "gallery_test_support.h"
#include "library/library.h"
#include "library/path_forms.h"

namespace orvane::testing {
namespace {

using gallery::BatchKind;
using gallery::BatchOutcome;
using gallery::run_batch;

// Fixture: six small files foto_1.jpg to foto_6.jpg holding "jpeg 1" to "jpeg 6" under a scratch
// photo root, catalogued by a Library in the same scratch folder and all marked favourite. Because
// every photo starts as a favourite, a test can see whether a moved file's row came with it.
class BatchJob : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        // Every path the tests build starts from root, so the paths given to run_batch and to
        // rows_of have the same form as the paths scanned here.
        root = library::photo_root(scratch.filePath(QStringLiteral("fotos")));
        for (int i = 1; i <= 6; ++i) {
            const QString path = root + QStringLiteral("/foto_%1.jpg").arg(i);
            put(path, QByteArray("jpeg ") + QByteArray::number(i));
            paths << path;
        }
        // The order matters: sources are configured, then scanned, and only then marked, because
        // favorite_many needs rows that the scan has already made.
        catalogue = std::make_unique<library::Library>(scratch.filePath("c.sqlite3"));
        catalogue->configure_sources({root});
        catalogue->scan({root});
        catalogue->favorite_many(paths, true);
    }

    // True when the catalogue holds at least one row for the path.
    bool has_row(const QString& path) const { return !catalogue->rows_of({path}).isEmpty(); }
    // Returns false both for a missing row and for a row that is not marked, so a moved file whose
    // row did not follow it reads as not favourite.
    bool favourite(const QString& path) const {
        const auto rows = catalogue->rows_of({path});
        return !rows.isEmpty() && rows.first().value("favorite").toInt() == 1;
    }
    // Collects the failed paths in the order the outcome lists them, so they can be compared with
    // an expected list.
    static QStringList failed_paths(const BatchOutcome& outcome) {
        QStringList failed;
        for (const gallery::BatchFailure& failure : outcome.failed) failed << failure.path;
        return failed;
    }

    QTemporaryDir scratch;
    QString root;
    QStringList paths;
    // Rebuilt by SetUp for each test, after the scratch folder has been checked as valid.
    std::unique_ptr<library::Library> catalogue;
};

// Five items, handled in order. foto_1 and foto_5 move as they are. foto_2 meets a file of the
// same name in the album and arrives as "foto_2 (2).jpg". foto_4 has been deleted. The long name
// meets its twin in the album, and its numbered name is too long. Result: 3 done and 2 failed.
TEST_F(BatchJob, MoveGoesOnPastFailuresInTheMiddleAndRowsFollow) {
    const QString album = root + QStringLiteral("/album");
    // Takes the name foto_2.jpg in the album, so the moved foto_2 has to take a number.
    put(album + QStringLiteral("/foto_2.jpg"), "já estava lá");
    // 251 'l' plus ".jpg" gives 255 characters. Because a twin is put into the album, the name
    // needs " (2)", which makes 259, and the move fails.
    const QString long_name = root + QLatin1Char('/') + QString(251, QLatin1Char('l')) + ".jpg";
    put(long_name, "longa");
    put(album + QLatin1Char('/') + QFileInfo(long_name).fileName(), "outra longa");
    // The rescan gives rows to the three new files. The long name is then marked, to show that a
    // failed move leaves its row and flag untouched.
    catalogue->scan({root});
    catalogue->favorite_many({long_name}, true);
    QFile::remove(paths[3]);  // gone since the page was read

    // The batch order sets the order of outcome.failed: paths[3] comes before long_name.
    const QStringList batch = {paths[0], paths[1], paths[3], long_name, paths[4]};
    QList<std::pair<qint64, qint64>> reports;
    // The empty cancel flag means the batch cannot be cancelled. The callback records each
    // (handled, total) pair it is given.
    const BatchOutcome outcome = run_batch({BatchKind::Move, batch, album}, *catalogue, {},
                                           [&](qint64 handled, qint64 total) {
                                               reports.append({handled, total});
                                           });

    EXPECT_EQ(outcome.total, 5);
    EXPECT_EQ(outcome.handled, 5);
    EXPECT_EQ(outcome.done, 3);
    EXPECT_FALSE(outcome.cancelled);
    ASSERT_EQ(failed_paths(outcome), QStringList({paths[3], long_name}));
    EXPECT_EQ(outcome.failed[0].reason, QStringLiteral("o arquivo não existe mais"));
    EXPECT_EQ(outcome.failed[1].reason, QStringLiteral("nome longo demais"));
    EXPECT_TRUE(outcome.catalogue_changed);
    EXPECT_TRUE(outcome.catalogue_error.isEmpty());
    ASSERT_FALSE(reports.isEmpty());
    // The last report counts every item, the failed ones included.
    EXPECT_EQ(reports.last(), std::make_pair(qint64(5), qint64(5)));

    // foto_2 is found under its numbered name. Each moved photo is still a favourite, because its
    // row moved with it.
    const QString second = album + QStringLiteral("/foto_2 (2).jpg");
    for (const QString& moved :
         {album + QStringLiteral("/foto_1.jpg"), second, album + QStringLiteral("/foto_5.jpg")}) {
        SCOPED_TRACE(moved.toStdString());
        EXPECT_TRUE(QFileInfo::exists(moved));
        EXPECT_TRUE(favourite(moved));
    }
    EXPECT_EQ(contents(second), "jpeg 2");
    EXPECT_EQ(contents(album + QStringLiteral("/foto_2.jpg")), "já estava lá");
    // The row at the old path is gone, so it was moved rather than copied.
    EXPECT_FALSE(has_row(paths[0]));
    EXPECT_TRUE(favourite(long_name));  // stayed, and kept its row
    // The file that was already in the album never became a favourite. The moved foto_2 did not
    // take over its row.
    EXPECT_FALSE(favourite(album + QStringLiteral("/foto_2.jpg")));
    EXPECT_TRUE(has_row(paths[3]));  // a vanished file is the next scan's to forget

    // 5 rows in the album: the 3 moved photos plus the two files put there before the batch,
    // foto_2.jpg and the twin of the long name.
    library::QueryOptions in_album;
    in_album.folder = album;
    EXPECT_EQ(catalogue->query(in_album).total, 5);
    // With a destination folder, the summary names the folder and counts both what was done and
    // what failed.
    EXPECT_EQ(gallery::batch_summary(outcome, album),
              QStringLiteral("3 fotos movidas para %1 · 2 falhas.").arg(album));
}

// Copying to a folder outside the configured sources leaves the count at 6 and the favourites
// alone. Copying into root itself adds a 7th row, and that new row is not a favourite.
TEST_F(BatchJob, CopyOutsideTheSourcesLeavesTheCatalogueAlone) {
    const QString outside = scratch.filePath(QStringLiteral("pendrive"));
    QDir().mkpath(outside);
    const BatchOutcome outcome =
        run_batch({BatchKind::Copy, {paths[0], paths[1]}, outside}, *catalogue);
    EXPECT_EQ(outcome.done, 2);
    EXPECT_TRUE(outcome.failed.isEmpty());
    EXPECT_FALSE(outcome.catalogue_changed);
    // names_in lists hidden files too, so a temporary file left behind by the copy would break
    // this equality.
    EXPECT_EQ(names_in(outside), QStringList({"foto_1.jpg", "foto_2.jpg"}));
    EXPECT_TRUE(favourite(paths[0]));
    EXPECT_EQ(catalogue->statistics().files, 6);
    // Copied beside themselves: new rows of the catalogue, not favourites.
    const BatchOutcome beside = run_batch({BatchKind::Copy, {paths[0]}, root}, *catalogue);
    EXPECT_TRUE(beside.catalogue_changed);
    EXPECT_EQ(catalogue->statistics().files, 7);
    EXPECT_TRUE(has_row(root + QStringLiteral("/foto_1 (2).jpg")));
    EXPECT_FALSE(favourite(root + QStringLiteral("/foto_1 (2).jpg")));
}

// The fake trash mover records each path it is asked about and refuses paths[2] with its own
// reason. Every other file is deleted and reported as trashed under an invented location.
TEST_F(BatchJob, TrashForgetsWhatWentAndNamesWhatStayed) {
    QStringList asked;
    const platform::TrashMover mover = [&](const QString& path) {
        asked << path;
        // A refusal carries its reason unchanged into outcome.failed.
        if (path == paths[2]) return platform::Trashed{false, {}, QStringLiteral("lixeira cheia")};
        QFile::remove(path);
        return platform::Trashed{true, path + QStringLiteral(".na-lixeira"), {}};
    };
    // Trash takes no destination. The mover goes in the fifth argument, with the cancel flag and
    // the progress callback left empty.
    const BatchOutcome outcome = run_batch({BatchKind::Trash, {paths[1], paths[2], paths[3]}, {}},
                                           *catalogue, {}, {}, mover);
    EXPECT_EQ(asked, QStringList({paths[1], paths[2], paths[3]}));
    EXPECT_EQ(outcome.done, 2);
    ASSERT_EQ(outcome.failed.size(), 1);
    EXPECT_EQ(outcome.failed[0].path, paths[2]);
    EXPECT_EQ(outcome.failed[0].reason, QStringLiteral("lixeira cheia"));
    EXPECT_FALSE(has_row(paths[1]));
    EXPECT_TRUE(has_row(paths[2]));
    EXPECT_FALSE(has_row(paths[3]));
    // 6 rows minus the 2 trashed gives 4. The refused photo keeps its row.
    EXPECT_EQ(catalogue->statistics().files, 4);
}

// The flag is raised inside the second call to the mover, so the batch only sees it once that
// photo has been returned.
TEST_F(BatchJob, CancelStopsAfterThePhotoInHand) {
    const library::CancelFlag cancel = library::make_cancel_flag();
    int calls = 0;
    // Cancelled while the second photo goes: that one is finished, no other is started.
    const BatchOutcome outcome =
        run_batch({BatchKind::Trash, paths, {}}, *catalogue, cancel, {}, [&](const QString& path) {
            if (++calls == 2) cancel->store(true);
            QFile::remove(path);
            return platform::Trashed{true, path, {}};
        });
    EXPECT_TRUE(outcome.cancelled);
    // Handled is 2, not 6: cancellation is checked between photos, and the photo already in hand
    // is finished.
    EXPECT_EQ(outcome.handled, 2);
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(catalogue->statistics().files, 4);  // the two done were forgotten
    // paths[2], the third photo, was never started.
    EXPECT_TRUE(QFileInfo::exists(paths[2]));
    // "após 2 de 6" comes from handled and total.
    EXPECT_EQ(gallery::batch_summary(outcome),
              QStringLiteral("2 fotos enviadas para a lixeira · cancelada após 2 de 6."));
}

// Only the two listed photos lose the flag. The other four keep the mark set in SetUp.
TEST_F(BatchJob, FavouritesOfTheWholeBatchAtOnce) {
    const BatchOutcome off =
        run_batch({BatchKind::Unfavorite, {paths[0], paths[5]}, {}}, *catalogue);
    EXPECT_EQ(off.done, 2);
    EXPECT_FALSE(favourite(paths[0]));
    EXPECT_FALSE(favourite(paths[5]));
    EXPECT_TRUE(favourite(paths[1]));
    EXPECT_EQ(gallery::batch_summary(off), QStringLiteral("2 fotos desmarcadas das favoritas."));
}

}  // namespace
}  // namespace orvane::testing

namespace orvane::testing {
namespace {

using gallery::BatchKind;
using gallery::BatchOutcome;

// The tags each photo holds after the fake writer, as the real one reports them.
struct FakeTags {
    // The tags of each path after the writes. Like the real writer, the fake returns the whole
    // set, not only the edit.
    QHash<QString, decoders::StoredTags> held;
    QStringList refused;  // files the writer leaves untouched
    // Every edit asked for, the refused ones included, in call order.
    QList<decoders::TagEdit> edits;

    // The edit is recorded first, so refused calls are counted too. A refused path returns false
    // with a reason. Otherwise the fake sets the rating if one is given, appends keywords it does
    // not hold yet, or removes every copy of a keyword. It then returns success with the full
    // tags.
    decoders::TagWriteResult write(const QString& path, const decoders::TagEdit& edit) {
        edits << edit;
        if (refused.contains(path))
            return {false, QStringLiteral("o arquivo mudou desde a leitura"), {}, {}};
        // operator[] creates empty tags for a path seen for the first time.
        decoders::StoredTags& tags = held[path];
        if (edit.rating) tags.rating = *edit.rating;
        for (const QString& keyword : edit.keywords) {
            if (edit.keyword_change == decoders::KeywordChange::Add &&
                !tags.keywords.contains(keyword))
                tags.keywords << keyword;
            if (edit.keyword_change == decoders::KeywordChange::Remove)
                tags.keywords.removeAll(keyword);
        }
        // Returning the full stored tags lets the catalogue pick up keywords the photo already
        // held, as checked for "praia" below.
        return {true, {}, path, tags};
    }
};

TEST_F(BatchJob, RatingAndKeywordsFollowWhatEachPhotoHolds) {
    FakeTags tags;
    // paths[0] already holds "praia", as if another program had written it.
    tags.held[paths[0]].keywords = {QStringLiteral("praia")};
    tags.refused << paths[1];
    const auto writer = [&](const QString& path, const decoders::TagEdit& edit) {
        return tags.write(path, edit);
    };
    gallery::BatchRequest rate{BatchKind::Rate, {paths[0], paths[1], paths[2]}, {}};
    rate.rating = 4;
    rate.to_sidecar = true;
    // platform::move_to_trash only fills the fifth argument, so that the fake writer can be passed
    // as the sixth.
    const BatchOutcome rated = run_batch(rate, *catalogue, {}, {}, platform::move_to_trash, writer);
    EXPECT_EQ(rated.done, 2);
    ASSERT_EQ(failed_paths(rated), QStringList({paths[1]}));
    EXPECT_EQ(rated.failed[0].reason, QStringLiteral("o arquivo mudou desde a leitura"));
    // Three edits: the refused photo is still asked.
    ASSERT_EQ(tags.edits.size(), 3);
    EXPECT_TRUE(tags.edits[0].to_sidecar);
    EXPECT_EQ(tags.edits[0].rating, 4);
    const auto rating_of = [&](const QString& path) {
        return catalogue->rows_of({path}).value(0).value(QStringLiteral("rating")).toInt();
    };
    EXPECT_EQ(rating_of(paths[0]), 4);
    // The refused photo keeps rating 0 in the catalogue.
    EXPECT_EQ(rating_of(paths[1]), 0);
    EXPECT_EQ(rating_of(paths[2]), 4);
    // The photo's own keyword, written by another program, reaches the catalogue with the rating.
    EXPECT_EQ(catalogue->keywords_of(paths[0]), QStringList({QStringLiteral("praia")}));
    EXPECT_EQ(gallery::batch_summary(rated), QStringLiteral("2 fotos classificadas · 1 falha."));

    gallery::BatchRequest add{BatchKind::AddKeywords, {paths[0], paths[2]}, {}};
    // "praia" is already on paths[0], and the fake does not add it twice. The list stays praia,
    // then família.
    add.keywords = {QStringLiteral("família"), QStringLiteral("praia")};
    EXPECT_EQ(run_batch(add, *catalogue, {}, {}, platform::move_to_trash, writer).done, 2);
    EXPECT_EQ(catalogue->keywords_of(paths[0]),
              QStringList({QStringLiteral("praia"), QStringLiteral("família")}));
    gallery::BatchRequest take{BatchKind::RemoveKeywords, {paths[0]}, {}};
    take.keywords = {QStringLiteral("praia")};
    const BatchOutcome taken = run_batch(take, *catalogue, {}, {}, platform::move_to_trash, writer);
    EXPECT_EQ(catalogue->keywords_of(paths[0]), QStringList({QStringLiteral("família")}));
    // In the order of their first use in the catalogue.
    EXPECT_EQ(catalogue->keywords_of(paths[2]),
              QStringList({QStringLiteral("praia"), QStringLiteral("família")}));
    // A single photo gives the singular form "1 foto".
    EXPECT_EQ(gallery::batch_summary(taken), QStringLiteral("Palavras-chave retiradas de 1 foto."));
}

// With no writer passed, the batch uses its default one. With to_sidecar left unset, the rating
// goes into the JPEG and no .xmp file appears.
TEST_F(BatchJob, RatingIsWrittenIntoTheFilesThemselves) {
    // Real JPEGs through the codec module's writer, read back by its reader.
    const QString first = write_photo(root + QStringLiteral("/real_1.jpg"));
    const QString second = write_photo(root + QStringLiteral("/real_2.jpg"));
    catalogue->scan({root});
    gallery::BatchRequest rate{BatchKind::Rate, {first, second}, {}};
    rate.rating = 5;
    const BatchOutcome outcome = run_batch(rate, *catalogue);
    // On a mismatch, the first failure reason is printed.
    EXPECT_EQ(outcome.done, 2) << (outcome.failed.isEmpty()
                                       ? std::string()
                                       : outcome.failed[0].reason.toStdString());
    for (const QString& path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(decoders::codec_module().stored_tags(path).rating, 5);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".xmp")));
        EXPECT_EQ(catalogue->rows_of({path}).value(0).value(QStringLiteral("rating")).toInt(), 5);
    }
}

}  // namespace
}  // namespace orvane::testing
