// Similar photos in the catalogue: fingerprints taken by the scan from the cheapest picture,
// kept in step with the files, and the searches over them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "decoders/codec_module.h"
#include "library/library.h"
#include "library/library_error.h"
#include "support/made_up_scene.h"
#include "support/test_paths.h"

namespace orvane::library {
namespace {

using orvane::testing::fixture;

// The picture comparisons start from: the EXIF thumbnail where it shows the whole picture (its
// size tells it apart from the reduced decode otherwise made, 64 pixels on its shorter side).
TEST(ComparisonPicture, TheExifThumbnailIsUsedOnlyWhenItShowsTheWholePicture) {
    struct Case {
        const char* file;
        QSize size;
    };
    const Case cases[] = {
        {"similar/thumb_matching.jpg", {160, 120}},
        {"similar/thumb_letterboxed.jpg", {160, 108}},  // bars cut off, 3:2 like the photo
        {"similar/thumb_cropped.jpg", {85, 64}},        // square thumbnail, 4:3 photo: decoded
        {"similar/thumb_rotated.jpg", {120, 160}},      // orientation 6 turns it
        {"library/dated_gps.jpg", {0, 0}},              // no thumbnail, smaller than 64 px
    };
    for (const Case& c : cases) {
        const QString path = fixture(c.file);
        const QImage picture = decoders::codec_module().comparison_picture(path, 64);
        ASSERT_FALSE(picture.isNull()) << c.file;
        if (c.size.isEmpty()) {
            EXPECT_LE(std::max(picture.width(), picture.height()), 64) << c.file;
        } else {
            EXPECT_NEAR(picture.width(), c.size.width(), 1) << c.file;
            EXPECT_NEAR(picture.height(), c.size.height(), 1) << c.file;
        }
    }
    EXPECT_TRUE(decoders::codec_module().comparison_picture("/nao/existe.jpg", 64).isNull());
}

QImage scene(int seed, QSize size = {480, 360}) {
    return orvane::testing::made_up_scene(seed, size);
}

void save(const QImage& image, const QString& path, int quality = 90) {
    ASSERT_TRUE(image.save(path, "JPEG", quality)) << path.toStdString();
}

class SimilarPhotos : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        photos_ = dir_.filePath("fotos");
        ASSERT_TRUE(QDir().mkpath(photos_));
        for (int seed = 1; seed <= 6; ++seed) save(scene(seed), file(seed, "original"));
        // Scene 1 resized and re-compressed, scene 2 re-compressed hard, scene 3 alone.
        save(scene(1).scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
             file(1, "menor"), 70);
        save(scene(2), file(2, "whatsapp"), 40);
        library_.emplace(dir_.filePath("biblioteca.sqlite3"));
    }
    QString file(int seed, const char* kind) const {
        return QStringLiteral("%1/cena%2_%3.jpg").arg(photos_).arg(seed).arg(kind);
    }
    // The paths found, as one text (readable in a failure), in the order given.
    static std::string paths(const std::vector<SimilarPhoto>& photos) {
        QStringList out;
        for (const SimilarPhoto& p : photos) out << QFileInfo(p.path).fileName();
        return out.join(u' ').toStdString();
    }
    static std::string names(const QStringList& list) {
        QStringList out;
        for (const QString& p : list) out << QFileInfo(p).fileName();
        return out.join(u' ').toStdString();
    }
    qint64 fingerprint_rows() {
        Connection db = library_->connect();
        Statement count = db.prepare("SELECT count(*) FROM image_hash");
        count.step();
        return count.integer(0);
    }

    QTemporaryDir dir_;
    QString photos_;
    std::optional<Library> library_;
};

TEST_F(SimilarPhotos, AScanFingerprintsEveryPhotoAndFindsItsCopies) {
    library_->scan({photos_});
    EXPECT_EQ(fingerprint_rows(), 8);
    EXPECT_EQ(paths(library_->similar_to(file(1, "original"), 10)), "cena1_menor.jpg");
    EXPECT_EQ(paths(library_->similar_to(file(2, "whatsapp"), 10)), "cena2_original.jpg");
    EXPECT_EQ(paths(library_->similar_to(file(3, "original"), 10)), "");
    EXPECT_TRUE(library_->similar_to(dir_.filePath("fora.jpg"), 10).empty());

    const SimilarResult all = library_->similar_groups(10);
    EXPECT_FALSE(all.cancelled);
    EXPECT_EQ(all.compared, 8);
    ASSERT_EQ(all.groups.size(), 2u);
    EXPECT_EQ(names(all.groups[0].paths), "cena1_menor.jpg cena1_original.jpg");
    EXPECT_EQ(names(all.groups[1].paths), "cena2_original.jpg cena2_whatsapp.jpg");
}

TEST_F(SimilarPhotos, FingerprintsFollowTheFilesThroughRescans) {
    library_->scan({photos_});
    // Scene 3 is replaced by a copy of scene 1; scene 4 is deleted.
    ASSERT_TRUE(QFile::remove(file(3, "original")));
    save(scene(1), file(3, "original"), 80);
    ASSERT_TRUE(QFile::remove(file(4, "original")));
    library_->scan({photos_});
    EXPECT_EQ(fingerprint_rows(), 7);
    const auto like_three = library_->similar_to(file(3, "original"), 10);
    ASSERT_EQ(like_three.size(), 2u) << paths(like_three);
    EXPECT_LE(like_three[0].distance, like_three[1].distance);
    QStringList found{like_three[0].path, like_three[1].path};
    found.sort();
    EXPECT_EQ(names(found), "cena1_menor.jpg cena1_original.jpg");
    EXPECT_EQ(paths(library_->similar_to(file(4, "original"), 10)), "");
}

TEST_F(SimilarPhotos, TheScanReportsTheFingerprintStepAndEndsWithAnEmptyText) {
    QStringList texts;
    library_->scan({photos_}, {}, [&](qint64 count, qint64, const QString& text) {
        if (text.startsWith(QStringLiteral("Preparando"))) {
            EXPECT_EQ(count, 8);
        }
        texts << text;
    });
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.back(), QString());
    EXPECT_EQ(texts[texts.size() - 2],
              QStringLiteral("Preparando a busca de fotos parecidas: 8 de 8"));
    // A rescan that changed nothing has no such step.
    texts.clear();
    library_->scan({photos_}, {}, [&](qint64, qint64, const QString& text) { texts << text; });
    EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("Preparando")));
}

// A file that gives no picture is looked at once: later scans leave it alone until it changes.
TEST_F(SimilarPhotos, AFileWithoutAPictureIsTriedAgainOnlyWhenItChanges) {
    const QString broken = photos_ + QStringLiteral("/quebrada.jpg");
    const auto write_broken = [&](const QByteArray& bytes) {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write_broken(QByteArray::fromHex("ffd8ffe0") + "not a photo");
    // The files the fingerprint step took up in one scan, from its last status text.
    const auto step_size = [&] {
        QString last;
        library_->scan({photos_}, {}, [&](qint64, qint64, const QString& text) {
            if (text.startsWith(QStringLiteral("Preparando"))) last = text;
        });
        return last.section(QStringLiteral(" de "), -1);
    };
    EXPECT_EQ(step_size(), QStringLiteral("9"));
    EXPECT_EQ(fingerprint_rows(), 9);
    // Another file comes: only it is taken up.
    save(scene(7), file(7, "original"));
    EXPECT_EQ(step_size(), QStringLiteral("1"));
    // The broken file changes and is taken up again, with the files that came since.
    write_broken(QByteArray::fromHex("ffd8ffe0") + "still not a photo");
    EXPECT_EQ(step_size(), QStringLiteral("1"));
    EXPECT_EQ(paths(library_->similar_to(broken, 64)), "");
}

// Groups searched among the rows a filter keeps: a pair split by the filter is no group.
TEST_F(SimilarPhotos, AGroupSearchWithinAFilterKeepsToItsRows) {
    library_->scan({photos_});
    struct Case {
        QueryOptions within;
        qint64 compared;
        const char* groups;  // names of each group, groups split by '|'
    };
    const Case cases[] = {
        {{.search = QStringLiteral("cena1")}, 2, "cena1_menor.jpg cena1_original.jpg"},
        {{.search = QStringLiteral("cena")},
         8,
         "cena1_menor.jpg cena1_original.jpg|cena2_original.jpg cena2_whatsapp.jpg"},
        {{.search = QStringLiteral("original")}, 6, ""},
        {{.search = QStringLiteral("whatsapp")}, 1, ""},
        {{.ext = QStringLiteral("png")}, 0, ""},
        {{.order = QStringLiteral("name"), .page = 3, .limit = 1},
         8,
         "cena1_menor.jpg cena1_original.jpg|cena2_original.jpg cena2_whatsapp.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.within.search.toStdString() + " " + c.within.ext.toStdString());
        const SimilarResult result = library_->similar_groups(10, {}, {}, c.within);
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.compared, c.compared);
        QStringList groups;
        for (const SimilarPhotoGroup& group : result.groups)
            groups << QString::fromStdString(names(group.paths));
        EXPECT_EQ(groups.join(u'|').toStdString(), c.groups);
    }
    EXPECT_THROW(library_->similar_groups(10, {}, {},
                                          QueryOptions{.date_from = QStringLiteral("2024-13-01")}),
                 DateParseError);
    const CancelFlag cancel = make_cancel_flag();
    cancel->store(true);
    EXPECT_TRUE(library_->similar_groups(10, cancel, {}, QueryOptions{}).cancelled);
}

TEST_F(SimilarPhotos, ACancelledSearchSaysSo) {
    library_->scan({photos_});
    const CancelFlag cancel = make_cancel_flag();
    cancel->store(true);
    const SimilarResult result = library_->similar_groups(10, cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.groups.empty());
    // One photo's look-up, replaced by another, gives nothing.
    EXPECT_EQ(library_->similar_to(file(1, "original"), 10).size(), 1u);
    EXPECT_TRUE(library_->similar_to(file(1, "original"), 10, cancel).empty());
}

// The catalogue stays what the previous version of the program expects: its own statements run
// on a catalogue this version wrote, and its deletes take the fingerprints along.
TEST_F(SimilarPhotos, TheCatalogueStaysUsableByThePreviousVersion) {
    library_->scan({photos_});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library_->path().toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray original = file(1, "original").toUtf8();
    const std::string statements =
        "UPDATE images SET favorite=1 WHERE path='" + original.toStdString() +
        "';"
        "INSERT OR REPLACE INTO images(path,folder,name,ext,size,mtime,favorite,seen) "
        "SELECT path||'.novo',folder,name,ext,size,mtime,favorite,seen FROM images;"
        "DELETE FROM images WHERE path NOT LIKE '%.novo';";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    EXPECT_EQ(fingerprint_rows(), 0);
    library_->scan({photos_});
    EXPECT_EQ(fingerprint_rows(), 8);
}

}  // namespace
}  // namespace orvane::library
