#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "metadata_fidelity.h"
#include "saving_support.h"
#include "tag_test_support.h"
#include "writers/tag_writer.h"
#include "writers/xmp_sidecar.h"

using orvane::decoders::KeywordChange;
using orvane::decoders::TagEdit;
using orvane::viewer::stored_tags;
using orvane::viewer::write_tags;
using namespace orvane::testing;

namespace {

class Sidecars : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!exiftool_available()) GTEST_SKIP() << "exiftool is not installed; test skipped";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

// A sidecar another program keeps (an edit history, its own fields) keeps all of it: only the
// rating, the keywords with their hierarchy, and the XMP writer's name change.
TEST_F(Sidecars, ASidecarKeepsWhatElseItHolds) {
    const QString photo = copy_tag_fixture("tagged.tif", dir.path(), "foto.nef");
    const QString side = copy_tag_fixture("darktable.xmp", dir.path(), "foto.nef.xmp");
    const QString before = copy_tag_fixture("darktable.xmp", dir.path(), "antes.xmp");
    const QByteArray photo_bytes = read_bytes(photo);
    TagEdit edit;
    edit.rating = 5;
    edit.keyword_change = KeywordChange::Add;
    edit.keywords = {"mar"};
    const auto result = write_tags(photo, edit);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.written, side);
    EXPECT_EQ(read_bytes(photo), photo_bytes);
    const auto tags = exiftool_tags(side);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->rating, "5");
    EXPECT_EQ(tags->subject, (QStringList{"praia", "Recife", "mar"}));
    EXPECT_EQ(tags->hierarchy, (QStringList{"praia", "Lugares|Brasil|Recife", "mar"}));
    const FidelityRow kept = compare_tags(before, side);
    ASSERT_TRUE(kept.error.isEmpty()) << kept.error.toStdString();
    EXPECT_TRUE(kept.lost_tags.isEmpty()) << kept.lost_tags.join(", ").toStdString();
    const QStringList may_change = {"XMP-xmp:Rating", "XMP-dc:Subject",
                                    "XMP-lr:HierarchicalSubject", "XMP-x:XMPToolkit"};
    for (const QString& tag : kept.changed_tags)
        EXPECT_TRUE(may_change.contains(tag)) << "changed: " << tag.toStdString();
    // The edit history is a list of structures that the comparison above sees only in part.
    const auto darktable = [](const QString& file) {
        return run_tool("exiftool", {"-a", "-s", "-s", "-XMP-darktable:all", file});
    };
    ASSERT_TRUE(darktable(before));
    EXPECT_TRUE(darktable(before)->contains("HistoryOperation: colorin"));
    EXPECT_EQ(darktable(side), darktable(before));
}

// Which sidecar a write goes to: the one that exists ("NAME.EXT.xmp" first), else a new
// "NAME.EXT.xmp".
TEST_F(Sidecars, TheExistingSidecarIsTheOneWritten) {
    struct Case {
        QStringList existing;
        const char* written;
    };
    const Case cases[] = {
        {{}, "foto.nef.xmp"},
        {{"foto.xmp"}, "foto.xmp"},
        {{"foto.XMP"}, "foto.XMP"},
        {{"foto.xmp", "foto.nef.xmp"}, "foto.nef.xmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        QTemporaryDir folder;
        const QString photo = copy_tag_fixture("tagged.tif", folder.path(), "foto.nef");
        for (const QString& name : c.existing)
            copy_tag_fixture("darktable.xmp", folder.path(), name);
        TagEdit edit;
        edit.rating = 1;
        const auto result = write_tags(photo, edit);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.written, folder.filePath(c.written));
        EXPECT_EQ(exiftool_tags(result.written)->rating, "1");
        // The photo, the sidecars that were there and the new one, if any.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(),
                  1 + c.existing.size() + (c.existing.isEmpty() ? 1 : 0));
    }
}

// With the setting "arquivo .xmp ao lado" a JPEG stays untouched; the sidecar says "no rating"
// and "no keywords" itself where the file holds some, since the sidecar wins.
TEST_F(Sidecars, TheSidecarSettingLeavesTheFileAndOverridesIt) {
    const QString photo = copy_tag_fixture("tagged.jpg", dir.path(), "foto.jpg");
    const QByteArray before = read_bytes(photo);
    TagEdit edit;
    edit.to_sidecar = true;
    edit.rating = 0;
    edit.keyword_change = KeywordChange::Replace;
    const auto result = write_tags(photo, edit);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.written, photo + ".xmp");
    EXPECT_EQ(read_bytes(photo), before);
    EXPECT_EQ(result.stored.rating, 0);
    EXPECT_TRUE(result.stored.keywords.isEmpty());
    EXPECT_EQ(exiftool_tags(photo + ".xmp")->rating, "0");

    edit.rating = 3;
    edit.keyword_change = KeywordChange::Add;
    edit.keywords = {"mar"};
    const auto again = write_tags(photo, edit);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(read_bytes(photo), before);
    EXPECT_EQ(again.stored.rating, 3);
    EXPECT_EQ(again.stored.keywords, QStringList{"mar"});
}

// A write into the file keeps an existing sidecar that holds the same fields in step, so that
// the sidecar (which wins) does not contradict it.
TEST_F(Sidecars, AFileWriteKeepsItsSidecarInStep) {
    const QString photo = copy_tag_fixture("tagged.jpg", dir.path(), "foto.jpg");
    const QString side = copy_tag_fixture("darktable.xmp", dir.path(), "foto.xmp");
    TagEdit edit;
    edit.rating = 4;
    edit.keyword_change = KeywordChange::Remove;
    edit.keywords = {"praia"};
    const auto result = write_tags(photo, edit);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.written, photo);
    const auto in_file = exiftool_tags(photo), in_side = exiftool_tags(side);
    ASSERT_TRUE(in_file && in_side);
    EXPECT_EQ(in_file->rating, "4");
    EXPECT_EQ(in_side->rating, "4");
    // The keywords come from what the photo showed: the sidecar's.
    EXPECT_EQ(in_file->subject, QStringList{"Recife"});
    EXPECT_EQ(in_side->subject, QStringList{"Recife"});
    EXPECT_EQ(result.stored.keywords, QStringList{"Recife"});
}

// What is read back for the interface from files and sidecars as other programs write them.
TEST_F(Sidecars, StoredTagsReadEverySource) {
    struct Case {
        const char* name;
        QStringList exiftool_args;  // applied to a copy of tagged.jpg
        const char* sidecar;        // fixture laid beside it as foto.jpg.xmp, or null
        int rating;
        QStringList keywords;
    };
    const Case cases[] = {
        {"XMP", {}, nullptr, 2, {"praia", "sol"}},
        {"IPTC and the EXIF rating alone",
         {"-XMP:all=", "-IFD0:Rating=3"},
         nullptr,
         3,
         {"praia", "sol"}},
        {"the sidecar wins", {}, "darktable.xmp", 3, {"praia", "Recife"}},
        {"the file where the sidecar is silent", {}, "empty", 2, {"praia", "sol"}},
        {"a damaged sidecar is ignored", {}, "damaged", 2, {"praia", "sol"}},
        {"nothing", {"-all="}, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString photo = copy_tag_fixture("tagged.jpg", folder.path(), "foto.jpg");
        if (!c.exiftool_args.isEmpty()) {
            ASSERT_TRUE(exiftool_write(photo, c.exiftool_args));
        }
        const QString side = photo + ".xmp";
        if (c.sidecar && QString(c.sidecar) == "empty") {
            QFile file(side);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
        } else if (c.sidecar && QString(c.sidecar) == "damaged") {
            QFile file(side);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<x:xmpmeta <<");
        } else if (c.sidecar) {
            copy_tag_fixture(c.sidecar, folder.path(), "foto.jpg.xmp");
        }
        const auto stored = stored_tags(photo);
        EXPECT_EQ(stored.rating, c.rating);
        EXPECT_EQ(stored.keywords, c.keywords);
        EXPECT_EQ(stored.sidecar, c.sidecar ? side : QString());
    }
}

}  // namespace
