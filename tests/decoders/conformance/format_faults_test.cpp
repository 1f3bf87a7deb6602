// Faults the public suites and real files showed, each on a small fixture of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QColor>
#include <QImage>

#include "decoders/decode.h"
#include "support/test_paths.h"

namespace orvane::testing {
namespace {

using decoders::decode;
using decoders::Decoded;

Decoded decode_fixture(const char* name) {
    return decode(fixture(QStringLiteral("conformance/") + QLatin1String(name)));
}

// Largest difference of the four channels, straight (not premultiplied).
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
}

std::string text(const QColor& c) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .toStdString();
}

TEST(JpegXl, PremultipliedAlphaIsShownStraight) {
    const Decoded record = decode_fixture("premultiplied.jxl");
    ASSERT_TRUE(record.ok()) << record.error.toStdString();
    const QColor got = record.frames.first().pixelColor(1, 1);
    EXPECT_LE(distance(got, QColor(200, 100, 50, 128)), 2) << text(got);
}

}  // namespace
}  // namespace orvane::testing
