/*
 * Runs write_tags on every supported format and over a chain of edits, reading results back
 * through exiftool; the fixture skips every test when exiftool is missing. For each format row, a
 * second untouched copy of the fixture is the reference. compare_tags checks against it that no
 * tag was lost and only expected tags changed, and pixel_signature checks that the image is the
 * same. The chain of edits runs on one JPEG, each step starting from what the previous step left,
 * so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "metadata_fidelity.h"
#include "saving_support.h"
#include "tag_test_support.h"
#include "writers/tag_writer.h"

using orvane::decoders::KeywordChange;
using orvane::decoders::TagEdit;
using namespace orvane::testing;

namespace {

class TagWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!exiftool_available()) GTEST_SKIP() << "exiftool is not installed; test skipped";
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Sets a rating and a keyword change together, the shape the format rows and the comment test
// share.
TagEdit rating_and_keywords(int rating, KeywordChange change, const QStringList& keywords) {
    TagEdit edit;
    edit.rating = rating;
    edit.keyword_change = change;
    edit.keywords = keywords;
    return edit;
}

// Every format a rating and keywords go to, read back by exiftool from where they went. The
// formats the metadata library writes take them in the file, every other tag and the pixels
// kept; the others, and RAW files, in a new sidecar, the photo untouched.
TEST_F(TagWriter, EachFormatTakesTheTagsWhereItKeepsThem) {
    struct Row {
        const char* format;
        const char* fixture;
        const char* name;
        bool in_file;
        bool has_iptc;       // the file holds IPTC keywords, which follow
        bool has_hierarchy;  // the file holds lr:hierarchicalSubject, which follows
    };
    // HEIC and AVIF come from the saving fixtures. The RAW row reuses tagged.tif named foto.dng,
    // so the name alone moves its write from the file to a sidecar.
    const Row rows[] = {
        {"JPEG", "tagged.jpg", "foto.jpg", true, true, true},
        {"PNG", "tagged.png", "foto.png", true, false, false},
        {"TIFF", "tagged.tif", "foto.tif", true, true, false},
        {"WebP", "tagged.webp", "foto.webp", true, false, false},
        {"HEIC", "saving/tagged.heic", "foto.heic", false, false, false},
        {"AVIF", "saving/tagged.avif", "foto.avif", false, false, false},
        {"RAW", "tagged.tif", "foto.dng", false, false, false},
    };
    // "São João" carries non-ASCII text through the write and back through exiftool's JSON.
    const QStringList keywords = {"praia", "mar", "São João"};
    // What the write may change besides nothing: the tags asked for and the XMP writer's name.
    const QStringList may_change = {"XMP-xmp:Rating", "XMP-dc:Subject", "IPTC:Keywords",
                                    "XMP-lr:HierarchicalSubject", "XMP-x:XMPToolkit"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        const QString photo = copy_tag_fixture(row.fixture, dir.path(), row.name);
        // The fonte- copy is never written and serves as the reference for compare_tags and the
        // pixel signature.
        const QString source =
            copy_tag_fixture(row.fixture, dir.path(), QString("fonte-") + row.name);
        const QByteArray before = read_bytes(photo);
        const auto result = orvane::viewer::write_tags(
            photo, rating_and_keywords(4, KeywordChange::Replace, keywords));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // Example: for HEIC, foto.heic must stay byte for byte as it was and the tags go to
        // foto.heic.xmp.
        const QString expected_target = row.in_file ? photo : photo + ".xmp";
        EXPECT_EQ(result.written, expected_target);
        EXPECT_EQ(result.stored.rating, 4);
        EXPECT_EQ(result.stored.keywords, keywords);

        const auto tags = exiftool_tags(expected_target);
        ASSERT_TRUE(tags);
        EXPECT_EQ(tags->rating, "4");
        EXPECT_EQ(tags->subject, keywords);
        // IPTC keywords and the hierarchy are only checked where the fixture already had them; the
        // write keeps them in step.
        if (row.has_iptc) {
            EXPECT_EQ(tags->iptc_keywords, keywords);
        }
        if (row.has_hierarchy) {
            // The fixture's hierarchy lists praia as Lugares|praia. After Replace, praia keeps
            // that path, while mar and São João, which have none, appear as themselves.
            EXPECT_EQ(tags->hierarchy, (QStringList{"Lugares|praia", "mar", "São João"}));
        }
        if (row.in_file) {
            EXPECT_FALSE(QFile::exists(photo + ".xmp"));
            const FidelityRow kept = compare_tags(source, photo);
            EXPECT_TRUE(kept.error.isEmpty()) << kept.error.toStdString();
            EXPECT_TRUE(kept.lost_tags.isEmpty()) << kept.lost_tags.join(", ").toStdString();
            // A TIFF written again lays its strips out anew: the same pixels at other offsets.
            for (const QString& tag : kept.changed_tags)
                EXPECT_TRUE(may_change.contains(tag) ||
                            (QString(row.format) == "TIFF" && tag == "IFD0:StripOffsets"))
                    << "changed: " << tag.toStdString();
            // More than 10 kept tags rules out a comparison that passed only because little was
            // read.
            EXPECT_GT(kept.kept, 10);
            // Printed to the test log, so the kept count and the changed tags for each format can
            // be seen even when the row passes.
            std::printf("%s: %d tags kept, changed: %s\n", row.format, kept.kept,
                        qPrintable(kept.changed_tags.join(", ")));
            EXPECT_EQ(pixel_signature(photo), pixel_signature(source));
        } else {
            EXPECT_EQ(read_bytes(photo), before);
        }
        // Checked for each row, so a temporary file left by any format's write fails the run.
        EXPECT_TRUE(temp_files(dir.path()).isEmpty())
            << temp_files(dir.path()).join(", ").toStdString();
    }
}

// Adding a keyword rewrites the IPTC keywords. The JPEG comment and the other IPTC field, City,
// must survive that rewrite.
TEST_F(TagWriter, AJpegKeepsItsCommentAndItsOtherIptc) {
    const QString photo = copy_tag_fixture("tagged.jpg", dir.path(), "foto.jpg");
    ASSERT_TRUE(
        orvane::viewer::write_tags(photo, rating_and_keywords(1, KeywordChange::Add, {"mar"})).ok);
    EXPECT_EQ(exif_tag(photo, "Comment"), "feita na praia");
    EXPECT_EQ(exif_tag(photo, "IPTC:City"), "Recife");
}

// Successive edits of one JPEG, each read back by exiftool: the rating alone, keywords added,
// removed and cleared, a reject and no rating, with the IPTC keywords and the hierarchy in step.
TEST_F(TagWriter, EditsFollowOneAnother) {
    struct Step {
        const char* name;
        TagEdit edit;
        std::optional<QString> rating;
        std::optional<QStringList> subject, iptc, hierarchy;
    };
    // Each edit leaves alone what it does not set. rating_5 has no keyword change, and reject and
    // none leave the keywords as they are.
    TagEdit rating_5;
    rating_5.rating = 5;
    TagEdit add, remove, reject, none, clear;
    add.keyword_change = KeywordChange::Add;
    add.keywords = {"mar", "sol"};
    remove.keyword_change = KeywordChange::Remove;
    remove.keywords = {"praia"};
    // -1 is written as "-1". After 0, exiftool shows no XMP-xmp:Rating at all, hence nullopt in
    // that step.
    reject.rating = -1;
    none.rating = 0;
    // Replace with no keywords clears them: subject, IPTC and hierarchy all disappear rather than
    // becoming empty lists.
    clear.keyword_change = KeywordChange::Replace;
    const QStringList start = {"praia", "sol"};
    // Removing praia also drops Lugares|praia, so the hierarchy entry goes with its keyword.
    const Step steps[] = {
        {"rating alone", rating_5, "5", start, start, QStringList{"Lugares|praia", "sol"}},
        {"add", add, "5", QStringList{"praia", "sol", "mar"}, QStringList{"praia", "sol", "mar"},
         QStringList{"Lugares|praia", "sol", "mar"}},
        {"remove", remove, "5", QStringList{"sol", "mar"}, QStringList{"sol", "mar"},
         QStringList{"sol", "mar"}},
        {"reject", reject, "-1", QStringList{"sol", "mar"}, QStringList{"sol", "mar"},
         QStringList{"sol", "mar"}},
        {"no rating", none, std::nullopt, QStringList{"sol", "mar"}, QStringList{"sol", "mar"},
         QStringList{"sol", "mar"}},
        {"clear keywords", clear, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    const QString photo = copy_tag_fixture("tagged.jpg", dir.path(), "foto.jpg");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto result = orvane::viewer::write_tags(photo, step.edit);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const auto tags = exiftool_tags(photo);
        ASSERT_TRUE(tags);
        EXPECT_EQ(tags->rating, step.rating);
        EXPECT_EQ(tags->subject, step.subject);
        EXPECT_EQ(tags->iptc_keywords, step.iptc);
        EXPECT_EQ(tags->hierarchy, step.hierarchy);
        // stored reports no keywords as an empty list, so an absent subject is compared as one.
        EXPECT_EQ(result.stored.keywords, step.subject.value_or(QStringList()));
    }
}

}  // namespace
