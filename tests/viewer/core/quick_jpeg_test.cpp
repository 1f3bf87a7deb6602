/*
 * Checks the fast JPEG preview path: the eighths scale chosen for a target box, the turned and
 * fitted picture quick_jpeg returns for every EXIF orientation, its refusals, the ICC profile
 * joined from APP2 chunks, and EarlyJpeg, which decodes for a cover size and hands its picture out
 * once. Fixtures are found through fixture(). Altered copies are written to a temporary directory
 * and read back through the same path-based calls.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "support/test_paths.h"
#include "viewer/loading/early_jpeg.h"
#include "writers/jpeg_turn.h"
#include "viewer/loading/quick_jpeg.h"

using orvane::testing::fixture;
using namespace orvane::viewer;

namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    // An unreadable file yields an empty array, which the tests treat as a missing fixture.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Succeeds only when every byte was written, so a short write fails the test at once instead
    // of leaving a truncated file for the decoder.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool is_red(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    // Loose thresholds leave room for JPEG compression noise around the red block.
    return c.red() > 150 && c.blue() < 100;
}

// Which quarter of the picture is red: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
int red_quarter(const QImage& image) {
    // Samples the centre of each quarter: q % 2 picks the column from xs and q / 2 the row from
    // ys. Returns -1 when no quarter is red and -2 when more than one is, so neither case can
    // match an expected 0 to 3.
    const int w = image.width(), h = image.height();
    const int xs[] = {w / 4, 3 * w / 4};
    const int ys[] = {h / 4, 3 * h / 4};
    int found = -1;
    for (int q = 0; q < 4; ++q)
        if (is_red(image, xs[q % 2], ys[q / 2])) found = found == -1 ? q : -2;
    return found;
}

TEST(QuickJpeg, ScaleIsTheSmallestThatStillCoversTheTarget) {
    struct Case {
        QSize stored, target;
        int eighths;
    };
    // Worked: 6000 x 4000 at 1/8 is 750 x 500, which covers 750 x 500 but not 751 x 500, so 2/8 at
    // 1500 x 1000 is needed. 1001 / 8 is 125.125, rounded up to 126, so 1/8 still covers 126 x
    // 126. The last cases cap the answer at 8 even for a target larger than the stored picture.
    const Case cases[] = {
        {{6000, 4000}, {1230, 820}, 2},  // 1500 x 1000
        {{6000, 4000}, {750, 500}, 1},
        {{6000, 4000}, {751, 500}, 2},
        {{1001, 1001}, {126, 126}, 1},  // sides are rounded up: 126
        {{6000, 4000}, {6000, 4000}, 8},
        {{100, 100}, {400, 400}, 8},  // never more than the file holds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jpeg_eighths_for(c.stored, c.target), c.eighths)
            << c.stored.width() << "x" << c.stored.height() << " for " << c.target.width() << "x"
            << c.target.height();
    }
}

// The fixture is stored 300 x 200 with a red top-left quarter; each orientation must turn it as
// the full decoder does.
TEST(QuickJpeg, EveryOrientationIsTurnedAndFittedIntoTheBox) {
    QByteArray bytes = read(fixture("media/orientation6.jpg"));
    ASSERT_FALSE(bytes.isEmpty());
    QTemporaryDir dir;
    struct Case {
        int orientation;
        QSize size;  // fitted into 100 x 100
        int red;     // quarter, as red_quarter numbers them
    };
    // The 300 x 200 picture fits 100 x 100 as 100 x 66 (200 × 100 / 300 = 66.7, kept at 66).
    // Orientations 5 to 8 swap the sides to 66 x 100, and the red quarter moves as each mirror or
    // turn moves the top-left block.
    const Case cases[] = {
        {1, {100, 66}, 0}, {2, {100, 66}, 1}, {3, {100, 66}, 3}, {4, {100, 66}, 2},
        {5, {66, 100}, 0}, {6, {66, 100}, 1}, {7, {66, 100}, 3}, {8, {66, 100}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Each pass rewrites the orientation inside bytes itself, and the result goes to a file
        // named for that case.
        ASSERT_TRUE(set_jpeg_orientation(bytes, c.orientation));
        const QString path = dir.filePath(QString("o%1.jpg").arg(c.orientation));
        ASSERT_TRUE(write(path, bytes));
        const QImage image = quick_jpeg(path, QSize(100, 100));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(red_quarter(image), c.red);
    }
}

TEST(QuickJpeg, SmallPicturesAreNeverEnlargedAndOtherFilesAreRefused) {
    const QString jpeg = fixture("media/orientation6.jpg");
    // The fixture shows as 200 x 300 after its turn; a 1000 x 1000 box gets that size as it is,
    // not enlarged.
    EXPECT_EQ(quick_jpeg(jpeg, QSize(1000, 1000)).size(), QSize(200, 300));
    // An empty box, a PNG, a missing path and a cut file all give a null image.
    EXPECT_TRUE(quick_jpeg(jpeg, QSize()).isNull());
    EXPECT_TRUE(quick_jpeg(fixture("viewer/red.png"), QSize(100, 100)).isNull());
    EXPECT_TRUE(quick_jpeg(fixture("viewer/no-such.jpg"), QSize(100, 100)).isNull());
    QTemporaryDir dir;
    const QString cut = dir.filePath("cut.jpg");
    // Only the first 120 bytes are kept, so the file stops partway through the JPEG data.
    ASSERT_TRUE(write(cut, read(jpeg).left(120)));
    EXPECT_TRUE(quick_jpeg(cut, QSize(100, 100)).isNull());
}

// A JPEG of only the segments that matter here: APP2 chunks, then the start of a scan.
QByteArray with_icc_chunks(const QList<std::pair<int, QByteArray>>& chunks, int total) {
    // Starts with the SOI marker. Each chunk's two-byte big-endian length counts the body plus the
    // length field itself: "abc" gives 12 tag bytes, 2 count bytes and 3 payload bytes, 17 in all,
    // so the length is 19. The trailing SOS marker closes the run of header segments.
    QByteArray jpeg("\xFF\xD8", 2);
    for (const auto& [seq, payload] : chunks) {
        const QByteArray body = QByteArray("ICC_PROFILE\0", 12) + char(seq) + char(total) + payload;
        const int length = int(body.size()) + 2;
        jpeg += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + body;
    }
    return jpeg + QByteArray("\xFF\xDA\x00\x02", 4);
}

TEST(QuickJpeg, IccProfileChunksAreJoinedInSequenceOrderOrNotAtAll) {
    // Each chunk carries its own sequence number and the total, so their order in the file does
    // not matter. A missing chunk, or one numbered past the total, drops the whole profile instead
    // of returning part of it. The fixture itself has no profile.
    EXPECT_EQ(jpeg_icc_profile(with_icc_chunks({{1, "abc"}, {2, "def"}}, 2)), "abcdef");
    EXPECT_EQ(jpeg_icc_profile(with_icc_chunks({{2, "def"}, {1, "abc"}}, 2)), "abcdef");
    EXPECT_EQ(jpeg_icc_profile(with_icc_chunks({{1, "abc"}}, 2)), "");  // a chunk is missing
    EXPECT_EQ(jpeg_icc_profile(with_icc_chunks({{3, "abc"}}, 2)), "");  // beyond the count
    EXPECT_EQ(jpeg_icc_profile(with_icc_chunks({}, 0)), "");
    EXPECT_EQ(jpeg_icc_profile(read(fixture("media/orientation6.jpg"))), "");
}

TEST(EarlyJpeg, ServesBoxesUpToItsCoverAndRefusesLargerOnes) {
    const QString jpeg = fixture("media/orientation6.jpg");
    // The 100 x 100 cover sets the size the decode is made for; ready_within waits for it.
    EarlyJpeg early(jpeg, QSize(100, 100));
    EXPECT_EQ(early.path(), jpeg);
    EXPECT_TRUE(early.ready_within(std::chrono::seconds(20)));
    const QImage picture = early.picture(QSize(50, 50));
    // A 50 x 50 box gets 33 x 50 with red at the top-right, the same shape and turn that
    // orientation 6 gives in the test above.
    EXPECT_EQ(picture.size(), QSize(33, 50));
    EXPECT_EQ(red_quarter(picture), 1);
    EXPECT_TRUE(early.picture(QSize(50, 50)).isNull()) << "taken once";
    // Once the picture has been taken, ready_within reports false even with no wait.
    EXPECT_FALSE(early.ready_within(std::chrono::milliseconds(0)));

    // Decoded for a small cover at 1/8 (38 x 25): too coarse for a larger box.
    EarlyJpeg coarse(jpeg, QSize(20, 20));
    // 300 / 8 is 37.5, rounded up to 38, and 200 / 8 is 25. A 150 x 150 box would need that
    // enlarged, so nothing is returned.
    EXPECT_TRUE(coarse.picture(QSize(150, 150)).isNull());
}

}  // namespace
