/*
 * Checks the pure helpers behind saving a turned JPEG. combined_turn folds the file's EXIF
 * orientation, the view's rotation and its two mirrors into one Turn. jpeg_orientation and
 * set_jpeg_orientation read and patch the orientation tag inside the byte array, while
 * is_single_jpeg and jpeg_settings inspect the file's markers. turn_jpeg_losslessly rearranges the
 * coded blocks and gives no value when it cannot turn the file without loss.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "saving_support.h"
#include "support/test_paths.h"
#include "writers/jpeg_turn.h"
#include "writers/view_turn.h"

using namespace orvane::viewer;
using namespace orvane::testing;

namespace {

TEST(CombinedTurn, OrientationFirstThenRotationThenMirrors) {
    struct Case {
        int orientation, rotation;
        bool flip_h, flip_v;
        Turn expected;
    };
    // Worked rows: orientation 6 already calls for a quarter turn, so adding 90 gives Rot180 and
    // adding 270 cancels it to None; orientation 2 is itself a left-right mirror, so flip_h undoes
    // it; both mirrors together equal Rot180.
    const Case cases[] = {
        {1, 0, false, false, Turn::None},       {1, 90, false, false, Turn::Rot90},
        {1, 270, false, false, Turn::Rot270},   {1, 180, false, false, Turn::Rot180},
        {1, 0, true, false, Turn::FlipH},       {1, 0, false, true, Turn::FlipV},
        {1, 0, true, true, Turn::Rot180},       {1, 90, true, false, Turn::Transpose},
        {1, 90, false, true, Turn::Transverse}, {6, 0, false, false, Turn::Rot90},
        {6, 90, false, false, Turn::Rot180},    {6, 270, false, false, Turn::None},
        {8, 90, false, false, Turn::None},      {3, 180, false, false, Turn::None},
        {5, 0, false, false, Turn::Transpose},  {7, 0, false, false, Turn::Transverse},
        {2, 0, true, false, Turn::None},        {4, 0, false, true, Turn::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(combined_turn(c.orientation, c.rotation, c.flip_h, c.flip_v), c.expected)
            << c.orientation << " " << c.rotation << " " << c.flip_h << c.flip_v;
}

TEST(JpegMarkers, OrientationIsReadAndRewrittenInPlace) {
    QByteArray six = read_bytes(fixture("saving/orient6.jpg"));
    EXPECT_EQ(jpeg_orientation(six), 6);
    // The tag is overwritten where it sits, so the byte count checked below stays the fixture's.
    ASSERT_TRUE(set_jpeg_orientation(six, 1));
    EXPECT_EQ(jpeg_orientation(six), 1);
    EXPECT_EQ(six.size(), read_bytes(fixture("saving/orient6.jpg")).size());
    QByteArray none = read_bytes(fixture("saving/cmyk.jpg"));  // no EXIF at all
    // Without EXIF the orientation reads as the upright default 1, and setting it fails because
    // there is no tag to patch.
    EXPECT_EQ(jpeg_orientation(none), 1);
    EXPECT_FALSE(set_jpeg_orientation(none, 1));
    // A header cut short must fall back to 1 rather than read past the end of the array.
    EXPECT_EQ(jpeg_orientation(QByteArray("\xFF\xD8\xFF\xE1\x00\x02", 6)), 1);  // truncated
}

TEST(JpegMarkers, MultiPictureFilesAreNoSingleJpeg) {
    const QByteArray single = read_bytes(fixture("saving/aligned.jpg"));
    EXPECT_TRUE(is_single_jpeg(single));
    QByteArray multi = single;
    // A segment tagged MPF is spliced in after the first two bytes; the file is otherwise
    // unchanged, yet no longer counts as single.
    multi.insert(2, QByteArray("\xFF\xE2\x00\x08MPF\0\0\0", 10));
    EXPECT_FALSE(is_single_jpeg(multi));
    EXPECT_FALSE(is_single_jpeg(read_bytes(fixture("saving/png_named.jpg"))));
}

TEST(JpegMarkers, QualityAndSubsamplingOfTheFilesOwnTables) {
    const JpegSettings aligned = jpeg_settings(read_bytes(fixture("saving/aligned.jpg")));
    EXPECT_EQ(aligned.quality, 85);
    EXPECT_TRUE(aligned.subsampled);
    const JpegSettings cmyk = jpeg_settings(read_bytes(fixture("saving/cmyk.jpg")));
    EXPECT_EQ(cmyk.quality, 85);
    EXPECT_FALSE(cmyk.subsampled);
    // Bytes that are not a JPEG give no quality at all rather than a default.
    EXPECT_FALSE(jpeg_settings(QByteArray("not a jpeg")).quality.has_value());
}

TEST(LosslessTurn, AlignedImageMatchesJpegtranByteForByte) {
    QTemporaryDir dir;
    const QString source = fixture("saving/aligned.jpg");
    const QString reference = dir.filePath("ref.jpg");
    const auto jpegtran =
        run_tool("jpegtran", {"-rotate", "90", "-copy", "all", "-outfile", reference, source});
    // run_tool gives no value when the tool cannot run, so the test is skipped instead of failed.
    if (!jpegtran) GTEST_SKIP() << "jpegtran is not installed";
    const auto turned = turn_jpeg_losslessly(read_bytes(source), Turn::Rot90);
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(*turned, read_bytes(reference));
}

TEST(LosslessTurn, PartialEdgeBlocksRefuseInsteadOfTrimming) {
    // 61 and 45 are not multiples of the 16-pixel units that 4:2:0 subsampling uses, so the right
    // and bottom edges hold partial blocks.
    const QByteArray unaligned = read_bytes(fixture("saving/unaligned.jpg"));  // 61 x 45, 4:2:0
    EXPECT_FALSE(turn_jpeg_losslessly(unaligned, Turn::Rot90).has_value());
    EXPECT_FALSE(turn_jpeg_losslessly(unaligned, Turn::Rot180).has_value());
    // A transpose never meets a partial block.
    EXPECT_TRUE(turn_jpeg_losslessly(unaligned, Turn::Transpose).has_value());
    // Garbage after the start marker and a PNG under a .jpg name are both refused.
    EXPECT_FALSE(turn_jpeg_losslessly(QByteArray("\xFF\xD8garbage", 9), Turn::Rot90).has_value());
    EXPECT_FALSE(
        turn_jpeg_losslessly(read_bytes(fixture("saving/png_named.jpg")), Turn::Rot90).has_value());
}

}  // namespace
