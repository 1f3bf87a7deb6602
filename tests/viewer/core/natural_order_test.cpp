/*
 * Tests natural_key, sorted_files and list_images from the viewer's folder browsing. A case table
 * checks that comparing two names' keys gives the expected sign, both ways round. The FolderOrder
 * fixture creates files with chosen sizes and modification times in a temporary folder. It then
 * compares sorted file names for the keys "nome", "tipo", "tamanho" and "data" in both directions,
 * including a missing file and tied keys. The last tests check which entries list_images keeps and
 * that an unlistable folder gives nothing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "viewer/browsing/file_order.h"
#include "viewer/browsing/natural_key.h"

using orvane::viewer::list_images;
using orvane::viewer::natural_key;
using orvane::viewer::sorted_files;

namespace {

struct KeyCase {
    const char* a;
    const char* b;
    // Compared exactly, so compare must return -1, 0 or 1 rather than any negative or positive
    // value.
    int expected;  // sign of compare(a, b)
};

TEST(NaturalKey, ComparesTextByCodePointAndDigitRunsByValue) {
    // For img_9.jpg vs IMG_10.jpg, "img_" equals "IMG_" after folding, then 9 < 10 by value,
    // giving -1; a01 and a1 tie because 01 and 1 have the same value.
    const KeyCase cases[] = {
        {"img_9.jpg", "IMG_10.jpg", -1},
        {"img_1.png", "img_2.jpg", -1},
        {"a01", "a1", 0},
        {"a", "a1", -1},  // a prefix comes first
        {"x2y", "x2", 1},
        {"file10b", "file10a", 1},
        {"ABC", "abc", 0},                  // case folded
        {"straße", "STRASSE", 0},           // full case folding: ß folds to ss
        {"img_\u0662", "img_10", -1},       // Arabic-Indic digit two counts as 2
        {"img_\u0969\u0966", "img_29", 1},  // Devanagari 30
        {"99999999999999999999999", "100000000000000000000000", -1},  // beyond 64 bits
        {"", "a", -1},
    };
    // Each pair is also checked reversed with the negated result, so an order that is not
    // antisymmetric fails.
    for (const KeyCase& c : cases) {
        const int got =
            natural_key(QString::fromUtf8(c.a)).compare(natural_key(QString::fromUtf8(c.b)));
        EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(natural_key(QString::fromUtf8(c.b)).compare(natural_key(QString::fromUtf8(c.a))),
                  -c.expected)
            << c.b << " vs " << c.a;
    }
}

TEST(NaturalKey, AlwaysStartsAndEndsWithText) {
    // Keys alternate text and number parts with text at both ends, so an empty text part is added
    // where a name begins or ends with digits.
    EXPECT_EQ(natural_key(QStringLiteral("12")).size(), 3);    // "", 12, ""
    EXPECT_EQ(natural_key(QStringLiteral("a1b2")).size(), 5);  // a, 1, b, 2, ""
    EXPECT_EQ(natural_key(QString()).size(), 1);
}

class FolderOrder : public ::testing::Test {
  protected:
    QTemporaryDir dir;

    // Writes size bytes; a non-zero mtime_s sets the modification time in seconds since the epoch,
    // while 0 keeps the time of writing.
    QString make(const QString& name, int size = 1, qint64 mtime_s = 0) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.close();  // the buffered write lands here and sets the time
        if (mtime_s) {
            // Append mode reopens the file without truncating it, since setFileTime needs an open
            // file and the content must stay.
            EXPECT_TRUE(f.open(QIODevice::Append));
            EXPECT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(mtime_s),
                                      QFileDevice::FileModificationTime));
            f.close();
        }
        return path;
    }
    // Reduces each path to its file name, because sorted_files returns full paths.
    QStringList names(const QStringList& paths) {
        QStringList out;
        for (const QString& p : paths) out.append(QFileInfo(p).fileName());
        return out;
    }
};

TEST_F(FolderOrder, ByNameAscendingAndDescending) {
    const QStringList files{make("img_2.jpg"), make("IMG_10.jpg"), make("img_1.png")};
    EXPECT_EQ(names(sorted_files(files, "nome", false)),
              (QStringList{"img_1.png", "img_2.jpg", "IMG_10.jpg"}));
    EXPECT_EQ(names(sorted_files(files, "nome", true)),
              (QStringList{"IMG_10.jpg", "img_2.jpg", "img_1.png"}));
    // An unknown key sorts like the name.
    EXPECT_EQ(names(sorted_files(files, "cor", false)),
              (QStringList{"img_1.png", "img_2.jpg", "IMG_10.jpg"}));
}

TEST_F(FolderOrder, ByTypeThenName) {
    const QStringList files{make("b.png"), make("c.jpg"), make("a.jpeg"), make("a.jpg"),
                            make("a.png")};
    // Extensions group first, jpeg before jpg before png by natural order, and names order within
    // a group: a.jpg before c.jpg.
    EXPECT_EQ(names(sorted_files(files, "tipo", false)),
              (QStringList{"a.jpeg", "a.jpg", "c.jpg", "a.png", "b.png"}));
}

TEST_F(FolderOrder, BySizeAndDateWithMissingFilesFirst) {
    // Sizes and times are chosen so both keys give the same ascending order: b is smallest and
    // oldest, then c, then a.
    const QString big = make("a.png", 300, 2000000000);
    const QString small = make("b.png", 10, 1000000000);
    const QString mid = make("c.png", 100, 1500000000);
    const QString gone = dir.filePath("d.png");  // no status: time and size count as 0
    const QStringList files{big, small, mid, gone};
    EXPECT_EQ(names(sorted_files(files, "tamanho", false)),
              (QStringList{"d.png", "b.png", "c.png", "a.png"}));
    EXPECT_EQ(names(sorted_files(files, "data", false)),
              (QStringList{"d.png", "b.png", "c.png", "a.png"}));
    // Descending puts the missing file, counted as 0, last.
    EXPECT_EQ(names(sorted_files(files, "data", true)),
              (QStringList{"a.png", "c.png", "b.png", "d.png"}));
}

TEST_F(FolderOrder, EqualKeysKeepListingOrderInBothDirections) {
    // a01 and a1 have equal keys, and so do the same sizes.
    const QStringList files{make("a1.png", 5), make("a01.png", 5), make("b.png", 5)};
    // Ascending keeps a1 before a01 because their keys tie and listing order decides.
    EXPECT_EQ(names(sorted_files(files, "nome", false)),
              (QStringList{"a1.png", "a01.png", "b.png"}));
    // Descending is not a plain reverse: b moves first, but a1 still comes before a01.
    EXPECT_EQ(names(sorted_files(files, "nome", true)),
              (QStringList{"b.png", "a1.png", "a01.png"}));
    // Equal sizes fall back to the name; a1 and a01 stay in listing order.
    EXPECT_EQ(names(sorted_files(files, "tamanho", true)),
              (QStringList{"b.png", "a1.png", "a01.png"}));
}

TEST_F(FolderOrder, ListingKeepsSupportedRegularFilesAndLinksToThem) {
    make("photo.jpg");
    make(".hidden.png");
    make("notes.txt");
    make("noext");
    QDir(dir.path()).mkdir("sub.png");  // a folder with an image name
    QFile::link(dir.filePath("photo.jpg"), dir.filePath("link.jpg"));
    QFile::link(dir.filePath("missing.jpg"), dir.filePath("broken.jpg"));
    // Sorted because only the set of names is checked, not the listing order. The image, the
    // hidden image and the link to it are kept. Other extensions, a name without one, a folder
    // with an image name and a link whose target is missing are dropped.
    QStringList got = names(list_images(dir.path()));
    got.sort();
    EXPECT_EQ(got, (QStringList{".hidden.png", "link.jpg", "photo.jpg"}));
    // Each returned path's folder is the listed folder itself.
    for (const QString& p : list_images(dir.path()))
        EXPECT_EQ(QFileInfo(p).absolutePath(), dir.path());
}

TEST_F(FolderOrder, AFolderThatCannotBeListedGivesNothing) {
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(list_images(dir.filePath("nowhere")).isEmpty());
}

}  // namespace
