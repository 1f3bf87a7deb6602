// The EXIF thumbnail of a JPEG read straight from the file's head gives the picture, and so the
// fingerprint, that Exiv2's reading of the same file gives.
#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>

#include "decoders/metadata/embedded_thumbnail.h"
#include "library/perceptual_hash.h"
#include "support/test_paths.h"

namespace orvane::decoders {
namespace {

using orvane::testing::fixture;

// Both readings of one file: the same pixels, and so the same fingerprint.
void expect_same_both_ways(const QString& path, bool& had_thumbnail) {
    const QImage direct = embedded_thumbnail(path);
    const QImage exiv2 = exiv2_embedded_thumbnail(path);
    had_thumbnail = !direct.isNull();
    ASSERT_EQ(direct.isNull(), exiv2.isNull()) << path.toStdString();
    if (direct.isNull()) return;
    EXPECT_EQ(direct.size(), exiv2.size()) << path.toStdString();
    EXPECT_TRUE(direct == exiv2) << path.toStdString();
    EXPECT_EQ(library::perceptual_hash(direct), library::perceptual_hash(exiv2))
        << path.toStdString();
}

TEST(JpegExifThumbnail, TheHeadReadMatchesExiv2OnHandLaidBlocks) {
    struct Case {
        const char* file;
        QSize size;  // empty: no thumbnail worth using
    };
    const Case cases[] = {
        {"similar/thumb_matching.jpg", {160, 120}},
        {"similar/thumb_letterboxed.jpg", {160, 107}},
        {"similar/thumb_cropped.jpg", {}},  // square thumbnail of a 4:3 photo
        {"similar/thumb_rotated.jpg", {120, 160}},
        {"similar/head_big_endian.jpg", {120, 160}},      // Motorola order, orientation 8
        {"similar/head_segments_first.jpg", {160, 120}},  // XMP and ICC segments before it
        {"similar/head_progressive.jpg", {160, 120}},     // SOF2 frame, orientation 3
        {"similar/head_thumb_past_end.jpg", {}},          // length beyond the block
        {"similar/head_tiff_thumb.jpg", {}},              // says it is uncompressed
        {"similar/head_cut_in_block.jpg", {}},            // file ends inside the block
        {"library/dated_gps.jpg", {}},                    // EXIF without a thumbnail
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = fixture(c.file);
        ASSERT_TRUE(QFile::exists(path));
        bool had = false;
        expect_same_both_ways(path, had);
        EXPECT_EQ(had, !c.size.isEmpty());
        if (had) {
            EXPECT_EQ(embedded_thumbnail(path).size(), c.size);
        }
    }
    EXPECT_TRUE(embedded_thumbnail(QStringLiteral("/nao/existe.jpg")).isNull());
}

// A damaged colour profile before the EXIF block makes Exiv2 give up on the whole file; the head
// read takes the thumbnail all the same, and the picture it gives is the one of a sound file.
TEST(JpegExifThumbnail, ADamagedProfileSegmentDoesNotHideTheThumbnail) {
    const QString damaged = fixture(QStringLiteral("similar/head_bad_icc.jpg"));
    EXPECT_TRUE(exiv2_embedded_thumbnail(damaged).isNull());
    const QImage thumbnail = embedded_thumbnail(damaged);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_TRUE(thumbnail ==
                embedded_thumbnail(fixture(QStringLiteral("similar/head_segments_first.jpg"))));
}

// Every JPEG of the shared samples and corpus, whatever wrote it.
TEST(JpegExifThumbnail, TheHeadReadMatchesExiv2OnTheSharedPhotos) {
    ORVANE_REQUIRE_SAMPLES();
    int jpegs = 0;
    int thumbnails = 0;
    for (const QString& root :
         {orvane::testing::samples_dir(), orvane::testing::corpus_dir(QStringLiteral("real")),
          orvane::testing::corpus_dir(QStringLiteral("conformance"))}) {
        if (root.isEmpty()) continue;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.read(2) != QByteArray("\xff\xd8", 2))
                continue;
            ++jpegs;
            bool had = false;
            expect_same_both_ways(path, had);
            thumbnails += had ? 1 : 0;
        }
    }
    std::printf("%d JPEG files, %d with a usable EXIF thumbnail\n", jpegs, thumbnails);
    // The comparison means something only where thumbnails were found.
    EXPECT_GT(thumbnails, 0);
}

}  // namespace
}  // namespace orvane::decoders
