// The measuring side of the conformance test: rows read as written, pictures compared as the
// references were made (premultiplied, box-reduced with rounded-up edges).
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <QImage>

#include "expectation.h"
#include "picture_compare.h"

namespace orvane::testing {
namespace {

TEST(Expectation, ReadsSizeFramesDurationsAndTolerance) {
    const auto row = parse_expectation(QStringLiteral(
        "files/gif/a.gif\tdecode 100x50 frames=2 durations=1000,100\tref/gif/a.f{k}.png\t"
        "psnr=30,scale=2,alt=ref/x.png|ref/y.png\tnote"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->suite, QStringLiteral("gif"));
    EXPECT_EQ(row->kind, Expectation::Kind::Decode);
    EXPECT_EQ(row->size, QSize(100, 50));
    EXPECT_EQ(row->frames, 2);
    EXPECT_EQ(row->durations, (std::vector<int>{1000, 100}));
    EXPECT_EQ(row->min_psnr, 30.0);
    EXPECT_FALSE(row->max_difference.has_value());
    EXPECT_EQ(row->scale, 2);
    EXPECT_EQ(row->alternatives, (QStringList{"ref/x.png", "ref/y.png"}));
    EXPECT_EQ(reference_of_frame(*row, 1), QStringLiteral("ref/gif/a.f1.png"));
}

TEST(Expectation, RefusesRowsItCannotRead) {
    for (const char* line :
         {"files/a/b.png\tdecode 10\t-\t-\t", "files/a/b.png\tshow 1x1\t-\t-\t",
          "files/a/b.png\tdecode 1x1\tref/b.png\t-\t",
          "files/a/b.png\tdecode 1x1\tref/b.png\tmax=x\t", "b.png\tfail\t-\t-\t"})
        EXPECT_THROW(parse_expectation(QString::fromLatin1(line)), std::runtime_error) << line;
    EXPECT_FALSE(parse_expectation(QStringLiteral("# path\texpect")).has_value());
}

TEST(PictureCompare, EdgeBoxesAverageOnlyThePixelsTheyHold) {
    QImage image(3, 1, QImage::Format_RGBA8888);
    image.setPixelColor(0, 0, QColor(0, 0, 0));
    image.setPixelColor(1, 0, QColor(100, 100, 100));
    image.setPixelColor(2, 0, QColor(200, 200, 200));
    const QImage reduced = premultiplied_reduced(image, 2);
    ASSERT_EQ(reduced.size(), QSize(2, 1));
    EXPECT_EQ(reduced.pixelColor(0, 0).red(), 50);
    EXPECT_EQ(reduced.pixelColor(1, 0).red(), 200);
}

TEST(PictureCompare, ColourUnderFullTransparencyDoesNotCount) {
    QImage ours(2, 1, QImage::Format_RGBA8888);
    QImage reference(2, 1, QImage::Format_RGBA8888);
    ours.fill(QColor(255, 0, 0, 0));
    reference.fill(QColor(0, 0, 255, 0));
    EXPECT_TRUE(std::isinf(difference(ours, reference).psnr));
    reference.setPixelColor(1, 0, QColor(0, 0, 255, 255));
    const Difference d = difference(ours, reference);
    EXPECT_EQ(d.max, 255);
    EXPECT_LT(d.psnr, 10);
}

}  // namespace
}  // namespace orvane::testing
