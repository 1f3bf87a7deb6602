/*
 * Checks write_tags' refusals and guards without needing exiftool: a photo changed after its stamp
 * was taken, inputs that cannot be written, edits that change nothing, a folder without write
 * rights, and writes through a symbolic link. Each failure case records the folder's file names
 * and bytes before the write and compares them after. A refusal must therefore add, remove or
 * alter no file. rate builds a TagEdit whose only change is the rating.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/file_stamp.h"
#include "saving_support.h"
#include "tag_test_support.h"
#include "writers/tag_writer.h"

using orvane::decoders::KeywordChange;
using orvane::decoders::TagEdit;
using orvane::viewer::write_tags;
using namespace orvane::testing;

namespace {

class TagWriteGuard : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // copy_tag_fixture replaces an existing file, so each call hands back a fresh copy of the
    // fixture, even inside a loop.
    QString photo(const QString& name = "foto.jpg") {
        return copy_tag_fixture("tagged.jpg", dir.path(), name);
    }
    QTemporaryDir dir;
};

TagEdit rate(int rating, bool to_sidecar = false) {
    TagEdit edit;
    edit.rating = rating;
    edit.to_sidecar = to_sidecar;
    return edit;
}

// A photo replaced since the interface read it is written neither in place nor through its
// sidecar; the same photo unchanged is.
TEST_F(TagWriteGuard, APhotoChangedSinceItWasReadIsLeftAlone) {
    for (const bool to_sidecar : {false, true}) {
        SCOPED_TRACE(to_sidecar ? "sidecar" : "in the file");
        const QString path = photo();
        // Each pass starts without a sidecar. Otherwise the check that none appears could be
        // confused by an earlier pass.
        QFile::remove(path + ".xmp");
        TagEdit edit = rate(5, to_sidecar);
        // The stamp stands for the file as the interface read it; write_tags compares it with the
        // file on disk.
        edit.read_stamp = orvane::app::file_stamp(path);
        ASSERT_TRUE(edit.read_stamp);
        // Another program rewrites the photo (same size, another time).
        QByteArray changed = read_bytes(path);
        // Flipping the lowest bit of one byte near the end keeps the size equal. The refusal
        // therefore cannot rest on a size difference.
        changed[changed.size() - 3] = char(changed[changed.size() - 3] ^ 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(changed);
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                     QFileDevice::FileModificationTime));
        file.close();

        // With to_sidecar the photo itself would not be written, yet its change still blocks the
        // sidecar write, and no .xmp may be created.
        const auto refused = write_tags(path, edit);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, "o arquivo mudou no disco depois de aberto. Abra-o de novo.");
        EXPECT_EQ(read_bytes(path), changed);
        EXPECT_FALSE(QFile::exists(path + ".xmp"));

        // A fresh stamp taken after the change lets the same edit through. This shows the refusal
        // came from the stale stamp alone.
        edit.read_stamp = orvane::app::file_stamp(path);
        const auto written = write_tags(path, edit);
        EXPECT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_EQ(written.stored.rating, 5);
    }
}

// Each case builds its input in its own folder, and then the write must fail with the exact
// message. QDir::Hidden makes hidden files count too, so a leftover hidden file would change the
// list.
TEST_F(TagWriteGuard, FailuresLeaveEverythingAsItWasWithAReason) {
    struct Case {
        const char* name;
        std::function<QString(const QString& folder)> make;  // the path written
        TagEdit edit;
        QString error;
    };
    // rate(6) is one past 5, the highest rating the other tests write; -1 and 0 are accepted
    // there.
    const Case cases[] = {
        {"missing file", [](const QString& folder) { return folder + "/nada.jpg"; }, rate(3),
         "o arquivo não existe mais"},
        {"not a photo",
         [](const QString& folder) {
             // The text file exists and is writable, so the refusal must come from its format, not
             // from access.
             QFile file(folder + "/notas.txt");
             file.open(QIODevice::WriteOnly);
             file.write("texto");
             return file.fileName();
         },
         rate(3), "este formato não guarda classificação nem palavras-chave"},
        {"rating out of range",
         [](const QString& folder) { return copy_tag_fixture("tagged.jpg", folder, "a.jpg"); },
         rate(6), "classificação inválida"},
        {"read-only file",
         [](const QString& folder) {
             const QString path = copy_tag_fixture("tagged.jpg", folder, "b.jpg");
             // Nobody may write the file, while the folder stays writable, so the refusal rests on
             // the file's own rights.
             QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
             return path;
         },
         rate(3), "o arquivo é somente leitura"},
        {"read-only sidecar",
         [](const QString& folder) {
             // A .nef takes its tags in the sidecar, so a read-only c.nef.xmp blocks the write
             // although c.nef itself is writable.
             const QString path = copy_tag_fixture("tagged.tif", folder, "c.nef");
             const QString side = copy_tag_fixture("darktable.xmp", folder, "c.nef.xmp");
             QFile::setPermissions(side, QFile::ReadOwner);
             return path;
         },
         rate(3), "o arquivo .xmp ao lado é somente leitura"},
        {"damaged sidecar",
         [](const QString& folder) {
             const QString path = copy_tag_fixture("tagged.tif", folder, "d.nef");
             QFile side(path + ".xmp");
             side.open(QIODevice::WriteOnly);
             // The XMP stops inside rdf:RDF and cannot be parsed. The writer must refuse rather
             // than replace it.
             side.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF");
             return path;
         },
         rate(3), "o arquivo .xmp ao lado está danificado"},
        {"link to nothing",
         [](const QString& folder) {
             // e.jpg exists as a link, but sumiu.jpg is never created.
             QFile::link(folder + "/sumiu.jpg", folder + "/e.jpg");
             return folder + "/e.jpg";
         },
         rate(3), "o atalho aponta para um arquivo que não existe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = c.make(folder.path());
        // Taken after make, so each case's own setup is the baseline. bytes_before is filled in
        // the order of files_before, which the index loop below relies on.
        const QStringList files_before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        std::vector<QByteArray> bytes_before;
        for (const QString& name : files_before)
            bytes_before.push_back(read_bytes(folder.filePath(name)));
        const auto result = write_tags(path, c.edit);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), files_before);
        for (size_t i = 0; i < bytes_before.size(); ++i)
            EXPECT_EQ(read_bytes(folder.filePath(files_before[int(i)])), bytes_before[i])
                << files_before[int(i)].toStdString();
    }
}

// A default TagEdit changes nothing, so the write must succeed without writing anything. stored
// still reports what the fixture holds: rating 2.
TEST_F(TagWriteGuard, AnEditThatChangesNothingWritesNothing) {
    for (const bool to_sidecar : {false, true}) {
        SCOPED_TRACE(to_sidecar ? "sidecar" : "in the file");
        const QString path = photo();
        const QByteArray before = read_bytes(path);
        TagEdit edit;
        edit.to_sidecar = to_sidecar;
        const auto result = write_tags(path, edit);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_TRUE(result.written.isEmpty());
        EXPECT_EQ(result.stored.rating, 2);
        EXPECT_EQ(read_bytes(path), before);
        EXPECT_FALSE(QFile::exists(path + ".xmp"));
    }
}

TEST_F(TagWriteGuard, AReadOnlyFolderRefusesTheWrite) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which writes into any folder; test skipped";
    const QString path = photo();
    const QByteArray before = read_bytes(path);
    // Read and search only: the photo stays reachable and writable, so only creating files in the
    // folder can fail.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto result = write_tags(path, rate(2));
    // Rights are given back before the checks, so QTemporaryDir can delete the folder at teardown.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "sem permissão para gravar nesta pasta");
    EXPECT_EQ(read_bytes(path), before);
}

// A link is written through: its target takes the tags and the link stays a link. The file's
// access rights stay as they were (the temporary file starts owner-only).
TEST_F(TagWriteGuard, ALinkStaysALinkAndRightsStay) {
    const QString target = photo("alvo.jpg");
    // Group and other read rights differ from the owner-only rights the temporary file starts
    // with. The last check therefore fails if those rights leak into the written file.
    ASSERT_TRUE(QFile::setPermissions(
        target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFile::Permissions rights = QFile::permissions(target);
    const QString link = dir.filePath("atalho.jpg");
    ASSERT_TRUE(QFile::link(target, link));
    const auto result = write_tags(link, rate(3));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The tags go into the file the link points to, so written names the target, not the link.
    EXPECT_EQ(result.written, target);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(orvane::viewer::stored_tags(target).rating, 3);
    EXPECT_EQ(QFile::permissions(target), rights);
}

}  // namespace
