// The tags a scan reads into the catalogue: once per new or changed file, a sidecar's change
// counting as its photo's, rows of the previous version upgraded without rewriting the rest.
#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "library/schema.h"

namespace orvane::library {
namespace {

using testing::row_count;
using testing::scalar;
using testing::set_mtime_ns;
using testing::write_file;

QByteArray tags_fixture(const QString& name) {
    const QByteArray bytes =
        testing::read_file(testing::fixture(QStringLiteral("library/tags/") + name));
    EXPECT_FALSE(bytes.isEmpty()) << "missing fixture " << name.toStdString();
    return bytes;
}

class ScanTags : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return root() + u'/' + name; }
    QString root() const { return base + QStringLiteral("/fotos"); }
    void put(const QString& name, const QString& fixture) {
        write_file(path(name), tags_fixture(fixture));
    }
    QVariant column(const QString& name, const QString& column) const {
        return scalar(library, "SELECT " + column + " FROM images WHERE path=?", {path(name)});
    }
    qint64 keyword_rows() const {
        return scalar(library, "SELECT count(*) FROM image_keywords").toLongLong();
    }
    ScanResult scan() { return library.scan({root()}); }

    QTemporaryDir dir;
    QString base = QFileInfo(dir.path()).canonicalFilePath();
    Library library{dir.filePath("data/biblioteca.sqlite3")};
};

TEST_F(ScanTags, FilesAndSidecarsGiveTheirTagsAndMalformedXmpBreaksNothing) {
    put("dt.jpg", "darktable.jpg");
    put("dt.jpg.xmp", "darktable.jpg.xmp");
    put("dk.jpg", "digikam.jpg");
    put("lr.jpg", "sidecar_name.jpg");
    put("lr.xmp", "sidecar_name.xmp");
    put("quebrado.jpg", "broken_xmp.jpg");
    put("lado.jpg", "broken_sidecar.jpg");
    put("lado.jpg.xmp", "broken_sidecar.jpg.xmp");
    const ScanResult result = scan();
    EXPECT_EQ(result.count, 5);
    EXPECT_EQ(result.errors, 0);

    EXPECT_EQ(column("dt.jpg", "rating").toInt(), 4);
    EXPECT_EQ(library.keywords_of(path("dt.jpg")),
              QStringList({"praia", QString::fromUtf8("família"), "Ana"}));
    EXPECT_EQ(column("dt.jpg", "camera").toString(), "Canon EOS R6");
    EXPECT_EQ(column("dt.jpg", "lens").toString(), "RF24-105mm F4 L IS USM");
    EXPECT_DOUBLE_EQ(column("dt.jpg", "focal_length").toDouble(), 50);
    EXPECT_DOUBLE_EQ(column("dt.jpg", "aperture").toDouble(), 4);
    EXPECT_DOUBLE_EQ(column("dt.jpg", "exposure").toDouble(), 1 / 250.0);
    EXPECT_EQ(column("dt.jpg", "iso").toInt(), 400);
    EXPECT_EQ(column("dt.jpg", "sidecar_size").toLongLong(),
              tags_fixture("darktable.jpg.xmp").size());

    EXPECT_EQ(column("dk.jpg", "rating").toInt(), 2);
    EXPECT_EQ(library.keywords_of(path("dk.jpg")), QStringList({"viagem", "Porto", "Lisboa"}));
    EXPECT_FALSE(column("dk.jpg", "sidecar_size").isValid());
    EXPECT_EQ(column("lr.jpg", "rating").toInt(), -1);
    EXPECT_EQ(column("lr.jpg", "lens").toString(), "EF50mm f/1.8 STM");
    for (const char* name : {"quebrado.jpg", "lado.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(column(name, "camera").toString(), "Canon EOS R6");
        EXPECT_EQ(column(name, "rating").toInt(), 0);
        EXPECT_EQ(column(name, "metadata_read").toInt(), TAGS_READ);
    }
    // "viagem" and "Viagem" are one keyword.
    EXPECT_EQ(scalar(library, "SELECT count(*) FROM keywords WHERE text='VIAGEM'").toInt(), 1);
}

TEST_F(ScanTags, ASidecarChangingAloneIsAChangeOfItsPhoto) {
    put("dt.jpg", "darktable.jpg");
    scan();
    EXPECT_EQ(column("dt.jpg", "rating").toInt(), 0);
    const qint64 photo_mtime = column("dt.jpg", "mtime").toLongLong();

    // The sidecar appears beside the unchanged photo.
    put("dt.jpg.xmp", "darktable.jpg.xmp");
    scan();
    EXPECT_EQ(column("dt.jpg", "rating").toInt(), 4);
    EXPECT_EQ(library.keywords_of(path("dt.jpg")).size(), 3);

    // It changes (same size, another time and rating).
    QByteArray changed = tags_fixture("darktable.jpg.xmp");
    changed.replace("<xmp:Rating>4</xmp:Rating>", "<xmp:Rating>1</xmp:Rating>");
    ASSERT_NE(changed, tags_fixture("darktable.jpg.xmp")) << "fixture rating not found";
    write_file(path("dt.jpg.xmp"), changed);
    set_mtime_ns(path("dt.jpg.xmp"), 1700000000000000000LL);
    scan();
    EXPECT_EQ(column("dt.jpg", "rating").toInt(), 1);

    // It goes away: the file's own tags are what is left.
    QFile::remove(path("dt.jpg.xmp"));
    scan();
    EXPECT_EQ(column("dt.jpg", "rating").toInt(), 0);
    EXPECT_TRUE(library.keywords_of(path("dt.jpg")).isEmpty());
    EXPECT_FALSE(column("dt.jpg", "sidecar_size").isValid());
    EXPECT_EQ(column("dt.jpg", "mtime").toLongLong(), photo_mtime);
}

// A row catalogued by the previous version (metadata_read 1) of a file that did not change gets
// its tags on the next scan, and only its tags: its other fields are not written again.
TEST_F(ScanTags, RowsOfThePreviousVersionGetTheirTagsAndKeepTheRest) {
    put("dk.jpg", "digikam.jpg");
    scan();
    {
        Connection db = library.connect();
        db.execute(
            "DELETE FROM image_keywords; UPDATE images SET rating=0, camera=NULL, iso=NULL, "
            "metadata_read=1, captured='2001-02-03', favorite=1");
    }
    scan();
    EXPECT_EQ(column("dk.jpg", "rating").toInt(), 2);
    EXPECT_EQ(column("dk.jpg", "camera").toString(), "NIKON D750");
    EXPECT_EQ(library.keywords_of(path("dk.jpg")).size(), 3);
    EXPECT_EQ(column("dk.jpg", "metadata_read").toInt(), TAGS_READ);
    EXPECT_EQ(column("dk.jpg", "captured").toString(), "2001-02-03");
    EXPECT_EQ(column("dk.jpg", "favorite").toInt(), 1);
}

TEST_F(ScanTags, KeywordsGoWithTheirRowWhoeverDeletesIt) {
    put("a.jpg", "digikam.jpg");
    put("b.jpg", "digikam.jpg");
    put("c.jpg", "digikam.jpg");
    scan();
    EXPECT_EQ(keyword_rows(), 9);
    library.forget({path("a.jpg")});
    EXPECT_EQ(keyword_rows(), 6);
    {
        // Another program's statement.
        Connection db = library.connect();
        db.execute("DELETE FROM images WHERE name='b.jpg'");
    }
    EXPECT_EQ(keyword_rows(), 3);
    // The files went away on disk: the scan's removal of c.jpg takes its keywords too.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) QFile::remove(path(name));
    scan();
    EXPECT_EQ(keyword_rows(), 0);
    EXPECT_TRUE(library.keyword_suggestions(QString(), 10).isEmpty());
}

}  // namespace
}  // namespace orvane::library
